// How the window's picture reaches the screen, decided once when it
// opens.
//
// The GPU path hands the GPU only the 320 x 200 palette indices and the
// palette, and the GPU does the scaling; it pays only where the GPU is a
// real one. A software rasteriser (Mesa's llvmpipe, softpipe or swrast,
// SwiftShader, and the like) does the same work as the software path and
// more, so there the software path stays.

#pragma once

#include <string_view>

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
