// Which retraces the window shows on a display slower than the VGA's, and
// the refresh rate a person may give where SDL cannot tell it.

#pragma once

#include <string_view>

#include "display/emulated/vga_timing.h"

// ADVERT_REFRESH_HZ's value, a display refresh rate for when SDL cannot
// tell it: 1 to 1000 in decimal digits; 0 for anything else.
int ParseRefreshRate(std::string_view text);

// Which retraces the window presents: at a display refresh rate below the
// VGA's 70.086 Hz, the newest retrace once per refresh period, else every
// one; and none while the machine catches up the time the last picture
// took to present, when that was longer than a retrace (a very large
// window), nor for as long again after one longer than kLongPresent. The
// machine itself keeps its 70.086 Hz either way: it is the pictures that
// are fewer, never the retraces.
class PresentationPacer {
 public:
  // Longer than this (or two refresh periods of a slower display), a
  // present is more than waiting for the display: its window is too big
  // for the path.
  static constexpr vga::Dots kLongPresent = 4 * vga::kDotsPerFrame;

  // `refreshHz` as the display reports it; 0 when unknown.
  explicit PresentationPacer(int refreshHz = 0) { SetRefreshRate(refreshHz); }
  void SetRefreshRate(int refreshHz);

  // Called with each retrace's time, in order; true for the ones to show.
  // After a stall the next comes a whole period on, with no burst.
  bool ShouldPresent(vga::Dots retraceTime);
  // The picture of the retrace at `retraceTime` took `cost` to present:
  // the retraces within that span of it are not presented.
  void Presented(vga::Dots retraceTime, vga::Dots cost);
  // The display's refresh period where it is slower than the VGA's, else 0.
  vga::Dots RefreshPeriod() const { return period_; }

 private:
  vga::Dots period_ = 0;  // 0: every retrace
  vga::Dots next_ = 0;
  vga::Dots busyUntil_ = 0;
};
