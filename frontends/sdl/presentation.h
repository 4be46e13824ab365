// How the window's picture reaches the screen, decided once when it
// opens, and which retraces it shows on a display slower than the VGA's.
//
// The GPU path hands the GPU only the 320 x 200 palette indices and the
// palette, and the GPU does the scaling; it pays only where the GPU is a
// real one. A software rasteriser (Mesa's llvmpipe, softpipe or swrast,
// SwiftShader, and the like) does the same work as the software path and
// more, so there the software path stays.

#pragma once

#include <cstdint>
#include <string_view>

#include "display/emulated/vga_timing.h"

enum class PresentPath { kSoftware, kGpu };

// What the choice depends on.
struct PathFacts {
  std::string_view forced;      // ADVERT_RENDERING: "gpu", "software" or empty
  bool gpuDevice = false;       // the kernel shows a GPU's render node
  std::string_view glRenderer;  // GL_RENDERER of a probe context; empty: none
};

// Whether an OpenGL context should be probed at all: not when software is
// forced, nor when no GPU is there and the GPU path is not forced.
bool WorthProbingGpu(const PathFacts& facts);

// The path to use. Forcing the GPU path still needs an OpenGL context.
PresentPath ChoosePresentPath(const PathFacts& facts);

// Whether GL_RENDERER names a rasteriser that runs on the processor.
bool IsSoftwareRasteriser(std::string_view glRenderer);

// ADVERT_REFRESH_HZ's value, a display refresh rate for when SDL cannot
// tell it: 1 to 1000 in decimal digits; 0 for anything else.
int ParseRefreshRate(std::string_view text);

// Which retraces the window presents: at a display refresh rate below the
// VGA's 70.086 Hz, the newest retrace once per refresh period, else every
// one. The machine itself keeps its 70.086 Hz either way.
class PresentationPacer {
 public:
  // `refreshHz` as the display reports it; 0 when unknown.
  explicit PresentationPacer(int refreshHz = 0) { SetRefreshRate(refreshHz); }
  void SetRefreshRate(int refreshHz);

  // Called with each retrace's time, in order; true for the ones to show.
  // After a stall the next comes a whole period on, with no burst.
  bool ShouldPresent(vga::Dots retraceTime);

 private:
  vga::Dots period_ = 0;  // 0: every retrace
  vga::Dots next_ = 0;
};
