// The emulated PC's clocks. The machine asks what time it is and waits for
// a moment to come; the clock decides what waiting means.

#pragma once

#include <cstdint>

#include "display/emulated/vga_timing.h"

class Clock {
 public:
  virtual ~Clock() = default;
  // The machine's present moment.
  virtual vga::Dots Now() = 0;
  // Returns once the moment t has come (at once if it has passed).
  virtual void WaitUntil(vga::Dots t) = 0;
};

// Time moves only while the machine waits: the program's own work takes
// no time at all. Deterministic, for tests and recorders.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(vga::Dots start = 0) : now_(start) {}
  vga::Dots Now() override { return now_; }
  void WaitUntil(vga::Dots t) override;

 private:
  vga::Dots now_;
};

// Follows the host's monotonic clock and sleeps through waits. The present
// moment is the one last waited for, so wake-up latency does not push the
// machine off its frame; when the host has fallen more than a frame behind
// (a stall), the clock jumps to the real time instead of racing to catch up.
class RealTimeClock final : public Clock {
 public:
  RealTimeClock();
  vga::Dots Now() override;
  void WaitUntil(vga::Dots t) override;

 private:
  vga::Dots Elapsed() const;
  int64_t startNanoseconds_;
  vga::Dots now_ = 0;
};
