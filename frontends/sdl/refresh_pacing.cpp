#include "frontends/sdl/refresh_pacing.h"

#include <algorithm>
#include <cstdint>

#include "frontends/process/whole_number.h"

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
  next_ = 0;
}

bool PresentationPacer::ShouldPresent(vga::Dots retraceTime) {
  if (retraceTime < busyUntil_) {
    return false;
  }
  if (period_ == 0) {
    return true;
  }
  if (retraceTime < next_) {
    return false;
  }
  next_ += period_;
  if (next_ <= retraceTime) {
    next_ = retraceTime + period_;
  }
  return true;
}

void PresentationPacer::Presented(vga::Dots retraceTime, vga::Dots cost) {
  // Presents that long, back to back, would take all the time there is,
  // the display server's too: with a window of 16384 x 16384 on a GPU
  // drawn in software, an X server busy with one picture after another
  // passed on no key at all. As long again without one leaves them half.
  const vga::Dots longest = std::max(kLongPresent, 2 * period_);
  busyUntil_ = retraceTime + (cost > longest ? 2 * cost : cost);
}
