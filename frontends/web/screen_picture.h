// The emulated PC's screen as the RGBA pixels a canvas takes: mode 13h's
// 320 x 200 frame, or mode 03h's 720 x 400 text screen, each through the
// DAC's palette as it stands. Knows nothing of the browser.

#pragma once

#include <cstdint>
#include <vector>

#include "display/emulated/emulated_pc.h"

class ScreenPicture {
 public:
  void Draw(const Screen& screen);

  int Width() const { return width_; }
  int Height() const { return height_; }
  const uint8_t* Rgba() const { return rgba_.data(); }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> textDots_;  // the text screen as DAC entries
  std::vector<uint8_t> rgba_;
};
