// Scales an indexed picture (mode 13h's 320 x 200, or the text screen's
// 720 x 400) sharply to a 4:3 rectangle: each pixel enlarged by whole
// numbers with nearest neighbour, and only the seams between them smoothed,
// so pixels stay crisp at any size. The one scaler of every front end that
// draws pixels (the window's software path, whose plan the GPU's shader
// follows too, and the page), so that all show the same picture; it knows
// nothing of where the pixels go.

#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "display/display.h"

struct PictureRect {
  int x, y, w, h;
};

// The largest 4:3 rectangle centred in a window of w x h.
PictureRect FitPicture(int windowW, int windowH);

// Where red, green and blue sit in a 32-bit pixel of the target.
struct PixelLayout {
  int redShift;
  int greenShift;
  int blueShift;
  uint32_t opaque = 0;  // bits set in every pixel: an alpha channel's
};

class PictureScaler {
 public:
  // Prepares drawing a picture of sourceW x sourceH at w x h (at least 1 x 1).
  void Plan(int w, int h, int sourceW = kScreenWidth, int sourceH = kScreenHeight);

  // Draws the picture, sourceW x sourceH palette indices, into 32-bit
  // pixels, `pitch` bytes per row.
  void Draw(const uint8_t* pixels, const PaletteSnapshot& palette, PixelLayout layout,
            uint8_t* target, int pitch);

  // Where one destination pixel takes its colour from along one axis: a
  // source pixel, or a blend of two neighbours (weight of the second, of 256).
  struct Tap {
    uint16_t first;
    uint16_t second;
    uint16_t weight;
  };
  static std::vector<Tap> PlanAxis(int source, int destination);
  // One axis's taps as 8-bit RGBA texels, as the GPU paths' shaders (the
  // window's and the page's) read them: the first source pixel's low and
  // high byte, the step to the second, the weight.
  static std::vector<uint8_t> TapTexels(const std::vector<Tap>& taps);

 private:
  int sourceW_ = kScreenWidth;
  int sourceH_ = kScreenHeight;
  // Across, at widths that are not a whole multiple: every column first
  // takes its first tap's pixel, then the columns on a seam are blended.
  std::vector<uint16_t> columnSource_;
  struct ColumnBlend {
    uint16_t column;
    Tap tap;
  };
  std::vector<ColumnBlend> columnBlends_;
  int columnFactor_ = 0;  // when every column is a source column repeated this often, else 0
  std::vector<Tap> rows_;
  std::vector<uint32_t> line_;     // the row being drawn
  std::vector<uint32_t> blended_;  // a row blended from two, at the source's width

  // The last two source rows made, each in the place of its parity: rows
  // are drawn downwards, and a target row needs at most one source row and
  // the next, so a row made for one target row serves those after it.
  struct RowPair {
    std::vector<uint32_t> pixels;  // two rows
    int made[2] = {-1, -1};
    void Forget() { made[0] = made[1] = -1; }
    // Where source row `row` is kept; false in `ready` if it is to be made.
    uint32_t* Place(int row, size_t width, bool& ready);
  };

  // While drawing: the picture, its palette in the target's colours, and
  // the last two source rows made from them, as they are and (at widths
  // that are not a whole multiple) scaled across.
  const uint8_t* pixels_ = nullptr;
  std::array<uint32_t, kPaletteEntries> color_{};
  RowPair colored_;
  RowPair spread_;

  bool RepeatsRowAbove(size_t y) const;
  const uint32_t* ColoredRow(int row);
  const uint32_t* SpreadRow(int row);
  void DrawSpread(uint8_t* target, int pitch);
};
