/*
 * Chooses between the software and the GPU path from a forced setting, the presence of a GPU and
 * the probed context's renderer name.
 */
#include "frontends/sdl/present_path.h"

#include <array>
#include <cctype>
#include <string>

namespace {

bool ContainsWord(std::string_view text, std::string_view word) {
  std::string lower(text);
  for (char& c : lower) {
    // tolower is undefined for a negative char; word must already be in lower case.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower.find(word) != std::string::npos;
}

}  // namespace

bool IsSoftwareRasteriser(std::string_view glRenderer) {
  constexpr std::array<std::string_view, 6> kSoftware = {
      "llvmpipe", "softpipe", "swrast", "swiftshader", "software rasterizer", "gdi generic"};
  for (std::string_view name : kSoftware) {
    if (ContainsWord(glRenderer, name)) {
      return true;
    }
  }
  return false;
}

bool WorthProbingGpu(const PathFacts& facts) {
  if (facts.forced == "software") {
    return false;
  }
  return facts.forced == "gpu" || facts.gpuDevice;
}

PresentPath ChoosePresentPath(const PathFacts& facts) {
  if (!WorthProbingGpu(facts) || facts.glRenderer.empty()) {
    return PresentPath::kSoftware;
  }
  // An empty name has already ruled the GPU path out, even when forced; forcing it accepts a
  // software rasteriser too.
  if (facts.forced == "gpu") {
    return PresentPath::kGpu;
  }
  return IsSoftwareRasteriser(facts.glRenderer) ? PresentPath::kSoftware : PresentPath::kGpu;
}
