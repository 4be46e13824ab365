// An animated GIF through giflib, every frame with the palette it had.
//
// GIF times frames in hundredths of a second, and browsers show any frame
// given less than two for a tenth. So every second retrace is kept, and
// each is shown until the moment, rounded to a hundredth, at which the next
// kept one was on the screen: 3, 3, 3, 2, ... hundredths, the real speed.

#pragma once

#include <gif_lib.h>

#include "frontends/record/frame_writer.h"

class GifWriter final : public FrameWriter {
 public:
  explicit GifWriter(std::FILE* out);
  ~GifWriter() override;
  bool Write(const Screen& screen) override;
  bool Finish() override;

  static constexpr uint64_t kRetracesPerFrame = 2;
  // How long kept frame n (from 0) is shown, in hundredths of a second.
  static int DelayOfFrame(uint64_t n);

 private:
  bool Start();
  std::FILE* out_;
  GifFileType* gif_ = nullptr;
  bool failed_ = false;
  uint64_t offered_ = 0;
  uint64_t kept_ = 0;
};
