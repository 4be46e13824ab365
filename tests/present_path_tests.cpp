/*
 * Checks two answers drawn from the same facts about a machine: whether its GPU is worth probing,
 * and whether pictures then go through the GPU or through software. Each row states the facts once
 * and what both functions must return for them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frontends/sdl/present_path.h"

TEST(PresentPath, TheGpuOnlyWhereItIsARealOneOrForced) {
  struct Case {
    const char* name;
    // Forcing "gpu" outweighs the renderer's name: llvmpipe gives the software path when nothing
    // is forced, but the GPU path here, even with no device.
    PathFacts facts;
    // Kept apart from the path, because a probe may be expected and still end in software, as for
    // llvmpipe.
    bool probe;
    PresentPath path;
  } cases[] = {
      {"no GPU device", {"", false, ""}, false, PresentPath::kSoftware},
      {"a GPU",
       {"", true, "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)"},
       true,
       PresentPath::kGpu},
      {"an Intel GPU",
       {"", true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"},
       true,
       PresentPath::kGpu},
      {"llvmpipe", {"", true, "llvmpipe (LLVM 15.0.6, 256 bits)"}, true, PresentPath::kSoftware},
      {"softpipe", {"", true, "softpipe"}, true, PresentPath::kSoftware},
      {"swrast", {"", true, "Mesa X11 (swrast)"}, true, PresentPath::kSoftware},
      {"SwiftShader", {"", true, "Google SwiftShader"}, true, PresentPath::kSoftware},
      {"Windows' own", {"", true, "GDI Generic"}, true, PresentPath::kSoftware},
      {"a GPU whose context failed", {"", true, ""}, true, PresentPath::kSoftware},
      {"software forced on a GPU", {"software", true, "AMD Radeon"}, false, PresentPath::kSoftware},
      {"GPU forced without a device",
       {"gpu", false, "llvmpipe (LLVM 15.0.6, 256 bits)"},
       true,
       PresentPath::kGpu},
      {"GPU forced, no context", {"gpu", false, ""}, true, PresentPath::kSoftware},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WorthProbingGpu(c.facts), c.probe) << c.name;
    EXPECT_EQ(ChoosePresentPath(c.facts), c.path) << c.name;
  }
}
