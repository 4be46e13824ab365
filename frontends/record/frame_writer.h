// Writers of what the display showed: one per output format. Each is
// handed the retraces to keep, in order, and a stdio stream to write to.

#pragma once

#include <cstdio>
#include <memory>

#include "display/emulated/emulated_pc.h"
#include "display/emulated/vga_dac.h"
#include "frontends/record/options.h"
#include "frontends/render/indexed_picture.h"

class FrameWriter {
 public:
  virtual ~FrameWriter() = default;
  // False when the output could not be written.
  virtual bool Write(const Screen& screen) = 0;
  virtual bool Finish() = 0;
};

std::unique_ptr<FrameWriter> MakeFrameWriter(const RecordOptions& options, std::FILE* out);

// The screen as a 320 x 200 picture: mode 13h as it is; the text screen
// brought down from its 720 x 400 dots, each pixel standing for 2 1/4 x 2
// of them: the dot under its middle across, and of its two rows the lit
// (not black) one, so that no one-dot line of the lettering is lost; any
// other mode black. The picture of mode 13h points into the screen; the
// text screen's is good until the next call.
IndexedPicture PictureOf(const Screen& screen);
