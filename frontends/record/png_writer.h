// One retrace as an indexed PNG, 320 x 200 or at 4:3 (1600 x 1200, each
// pixel 5 wide and 6 high, as the CRT showed it). Through libpng.

#pragma once

#include "frontends/record/frame_writer.h"

class PngWriter final : public FrameWriter {
 public:
  PngWriter(std::FILE* out, bool fourByThree) : out_(out), fourByThree_(fourByThree) {}
  bool Write(const Screen& screen) override;
  bool Finish() override { return std::fflush(out_) == 0; }

  static constexpr int kWideX = 5;  // 1600 / 320
  static constexpr int kTallY = 6;  // 1200 / 200

 private:
  std::FILE* out_;
  bool fourByThree_;
};
