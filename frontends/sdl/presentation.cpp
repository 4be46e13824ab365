/*
 * Chooses the drawing path from the forced setting, the GPU's presence and the probed renderer's
 * name, and thins out retraces for a display slower than the VGA.
 */
#include "frontends/sdl/presentation.h"

#include <array>
#include <cctype>
#include <string>

#include "frontends/process/whole_number.h"

namespace {

bool ContainsWord(std::string_view text, std::string_view word) {
  std::string lower(text);
  for (char& c : lower) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower.find(word) != std::string::npos;
}

}  // namespace

bool IsSoftwareRasteriser(std::string_view glRenderer) {
  // Names are matched anywhere in the text and in lower case, so "GDI Generic" is found too.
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
  if (facts.forced == "gpu") {
    return PresentPath::kGpu;
  }
  return IsSoftwareRasteriser(facts.glRenderer) ? PresentPath::kSoftware : PresentPath::kGpu;
}

int ParseRefreshRate(std::string_view text) {
  constexpr uint64_t kMostHz = 1000;
  return static_cast<int>(ParseWholeNumber(text, kMostHz).value_or(0));
}

void PresentationPacer::SetRefreshRate(int refreshHz) {
  // A display at the VGA's rate or faster shows every retrace.
  constexpr double kVgaHz = static_cast<double>(vga::kPixelClockHz) / vga::kDotsPerFrame;
  period_ = refreshHz > 0 && refreshHz < kVgaHz
                ? static_cast<vga::Dots>(vga::kPixelClockHz / static_cast<uint64_t>(refreshHz))
                : 0;
  // The next retrace is then due at once, whatever the old rate had planned.
  next_ = 0;
}

bool PresentationPacer::ShouldPresent(vga::Dots retraceTime) {
  if (period_ == 0) {
    return true;
  }
  if (retraceTime < next_) {
    return false;
  }
  // Counting from the due time, not the retrace, keeps the average rate. With a period of 100 and
  // retraces every 86, 172 is shown and the next is due at 200, so 258 is shown; counted from 172
  // it would be due at 272 and 258 lost.
  next_ += period_;
  if (next_ <= retraceTime) {
    next_ = retraceTime + period_;
  }
  return true;
}
