#include "frontends/terminal/cell_layout.h"

#include <algorithm>

#include "display/display.h"

namespace {

// Half-cells per cell, and the picture's shape in half-cells: 4 wide to 3
// high.
constexpr int kHalvesPerCell = 2;
constexpr int kAspectWidth = 4;
constexpr int kAspectHeight = 3;

}  // namespace

CellLayout LayOutPicture(int columns, int rows) {
  CellLayout layout;
  layout.columns = std::max(columns, 0);
  layout.rows = std::max(rows, 0);
  // Every pixel shown at most once across: no wider than the frame.
  int width = std::min({layout.columns, int{kScreenWidth},
                        layout.rows * kHalvesPerCell * kAspectWidth / kAspectHeight});
  int height =
      (width * kAspectHeight + kHalvesPerCell * kAspectWidth / 2) / (kHalvesPerCell * kAspectWidth);
  height = std::min(height, layout.rows);
  if (width < kSmallestPictureWidth || height < kSmallestPictureHeight) {
    return layout;
  }
  layout.width = width;
  layout.height = height;
  layout.left = (layout.columns - width) / 2;
  layout.top = (layout.rows - height) / 2;
  // Each sample at the centre of the part of the frame the cell covers.
  for (int c = 0; c < width; ++c) {
    layout.sourceX.push_back(static_cast<uint16_t>((2 * c + 1) * kScreenWidth / (2 * width)));
  }
  const int halves = height * kHalvesPerCell;
  for (int h = 0; h < halves; ++h) {
    layout.sourceY.push_back(static_cast<uint16_t>((2 * h + 1) * kScreenHeight / (2 * halves)));
  }
  return layout;
}
