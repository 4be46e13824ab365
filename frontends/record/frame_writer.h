// Writers of what the display showed: one per output format. Each is
// handed the retraces to keep, in order, and a stdio stream to write to.

#pragma once

#include <cstdio>
#include <memory>

#include "display/emulated/emulated_pc.h"
#include "display/emulated/vga_dac.h"
#include "frontends/record/options.h"

class FrameWriter {
 public:
  virtual ~FrameWriter() = default;
  // False when the output could not be written.
  virtual bool Write(const Screen& screen) = 0;
  virtual bool Finish() = 0;
};

std::unique_ptr<FrameWriter> MakeFrameWriter(const RecordOptions& options, std::FILE* out);

// The screen as a picture: mode 13h as it is, any other mode black.
struct Picture {
  const uint8_t* pixels;
  const PaletteSnapshot* palette;
};
Picture PictureOf(const Screen& screen);
