// Mode 13h timing of the emulated VGA.
//
// Time on the emulated PC is counted in dots, periods of the 25.175 MHz
// pixel clock, from the top of the first frame. A frame is 449 lines of 800
// dots (31.46875 kHz lines, 70.086 Hz frames, 14.268 ms); the vertical
// retrace pulse, bit 3 of input status register 1, starts at line 412
// (13.092 ms into the frame) and lasts 2 lines (63.6 us). The retrace is a
// function of time alone, so a clock the tests move by hand drives it.

#pragma once

#include <cstdint>

namespace vga {

using Dots = uint64_t;

constexpr uint64_t kPixelClockHz = 25'175'000;
constexpr Dots kDotsPerLine = 800;
constexpr Dots kLinesPerFrame = 449;
constexpr Dots kRetraceStartLine = 412;
constexpr Dots kRetraceLines = 2;

constexpr Dots kDotsPerFrame = kDotsPerLine * kLinesPerFrame;
constexpr Dots kRetraceStart = kDotsPerLine * kRetraceStartLine;  // into each frame
constexpr Dots kRetraceLength = kDotsPerLine * kRetraceLines;

constexpr bool InVerticalRetrace(Dots t) {
  const Dots inFrame = t % kDotsPerFrame;
  return inFrame >= kRetraceStart && inFrame < kRetraceStart + kRetraceLength;
}

// The first moment after t at which the retrace bit changes.
constexpr Dots NextRetraceEdge(Dots t) {
  const Dots frameStart = t - t % kDotsPerFrame;
  const Dots inFrame = t % kDotsPerFrame;
  if (inFrame < kRetraceStart) {
    return frameStart + kRetraceStart;
  }
  if (inFrame < kRetraceStart + kRetraceLength) {
    return frameStart + kRetraceStart + kRetraceLength;
  }
  return frameStart + kDotsPerFrame + kRetraceStart;
}

// Retraces are numbered from 0; retrace n starts here.
constexpr Dots RetraceStart(uint64_t n) {
  return n * kDotsPerFrame + kRetraceStart;
}

// The number of the first retrace that starts at t or later.
constexpr uint64_t FirstRetraceFrom(Dots t) {
  return t <= kRetraceStart ? 0 : (t - kRetraceStart + kDotsPerFrame - 1) / kDotsPerFrame;
}

constexpr double DotsToSeconds(Dots d) {
  return static_cast<double>(d) / kPixelClockHz;
}

}  // namespace vga
