// The raw state of each retrace: 64,000 frame bytes, then 768 palette bytes.

#pragma once

#include "frontends/record/frame_writer.h"

class RawWriter final : public FrameWriter {
 public:
  explicit RawWriter(std::FILE* out) : out_(out) {}
  bool Write(const Screen& screen) override {
    const IndexedPicture p = PictureOf(screen);
    return std::fwrite(p.pixels, 1, kFrameBufferSize, out_) == kFrameBufferSize &&
           std::fwrite(p.palette, 1, sizeof *p.palette, out_) == sizeof *p.palette;
  }
  bool Finish() override { return std::fflush(out_) == 0; }

 private:
  std::FILE* out_;
};
