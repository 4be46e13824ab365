#include "frontends/cells/cell_layout.h"

#include <algorithm>

#include "display/display.h"

namespace {

// The picture's shape: 4 wide to 3 high.
constexpr int kAspectWidth = 4;
constexpr int kAspectHeight = 3;
// A cell from square to four times as tall as wide is a terminal's; other
// sizes are a mistake in what was reported, and the usual shape is safer.
constexpr int kTallestCell = 4;

}  // namespace

CellShape ShapeOfCells(int width, int height, bool halfBlocks) {
  CellShape shape;
  shape.pixelRows = halfBlocks ? 2 : 1;
  if (width > 0 && height >= width && height <= kLargestCellPixels &&
      height <= kTallestCell * width) {
    shape.width = width;
    shape.height = height;
  }
  return shape;
}

CellLayout LayOutPicture(int columns, int rows, CellShape shape) {
  CellLayout layout;
  layout.columns = std::max(columns, 0);
  layout.rows = std::max(rows, 0);
  layout.pixelRows = shape.pixelRows;
  // Every pixel shown at most once across: no wider than the frame. At
  // 4:3, W w : H h = 4 : 3, so W = 4 H h / (3 w) and H = 3 W w / (4 h).
  const long wide = static_cast<long>(layout.rows) * kAspectWidth * shape.height /
                    (static_cast<long>(kAspectHeight) * shape.width);
  int width = static_cast<int>(std::min({long{layout.columns}, long{kScreenWidth}, wide}));
  const long across = static_cast<long>(width) * kAspectHeight * shape.width;
  const long down = static_cast<long>(kAspectWidth) * shape.height;
  int height = static_cast<int>((2 * across + down) / (2 * down));  // rounded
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
  const int pixelRows = height * shape.pixelRows;
  for (int h = 0; h < pixelRows; ++h) {
    layout.sourceY.push_back(static_cast<uint16_t>((2 * h + 1) * kScreenHeight / (2 * pixelRows)));
  }
  return layout;
}
