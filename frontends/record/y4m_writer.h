// A YUV4MPEG2 stream at the VGA's 70.086 frames a second: 4:2:0 with
// centred chroma, BT.601 studio range, as video tools take it by default.

#pragma once

#include <vector>

#include "frontends/record/frame_writer.h"

class Y4mWriter final : public FrameWriter {
 public:
  Y4mWriter(std::FILE* out, bool fourByThree) : out_(out), fourByThree_(fourByThree) {}
  bool Write(const Screen& screen) override;
  bool Finish() override { return std::fflush(out_) == 0; }

  static constexpr size_t kFrameBytes = kFrameBufferSize * 3 / 2;

 private:
  std::FILE* out_;
  bool fourByThree_;
  bool headerWritten_ = false;
  std::vector<uint8_t> frame_ = std::vector<uint8_t>(kFrameBytes);
};
