// The emulated PC's clocks. The machine asks what time it is and waits for
// a moment to come; the clock decides what waiting means.

#pragma once

#include <cstdint>
#include <functional>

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
//
// How it waits is the host's: by default the thread sleeps; a host that
// must give control back while it waits (a web page, between animation
// frames) passes its own way, which returns once the monotonic clock has
// reached the moment given, in nanoseconds.
class RealTimeClock final : public Clock {
 public:
  using SleepUntil = std::function<void(int64_t monotonicNanoseconds)>;
  using ReadMonotonic = std::function<int64_t()>;
  // Falling behind by more than `stall` counts as a stall. A thread that
  // sleeps wakes within a frame; a page that waits for animation frames
  // may wake a frame or two late and must still live through every
  // retrace. `monotonic` reads the host's monotonic clock in nanoseconds;
  // a test passes one of its own, so as to fall behind on purpose.
  // `start` is the machine's moment as the clock starts: the PC has been
  // on a while, at no particular point of its frame.
  explicit RealTimeClock(SleepUntil sleepUntil = SleepOnMonotonicClock,
                         vga::Dots stall = vga::kDotsPerFrame,
                         ReadMonotonic monotonic = MonotonicNanoseconds, vga::Dots start = 0);
  static void SleepOnMonotonicClock(int64_t monotonicNanoseconds);
  static int64_t MonotonicNanoseconds();
  vga::Dots Now() override;
  void WaitUntil(vga::Dots t) override;

 private:
  vga::Dots Elapsed() const;
  SleepUntil sleepUntil_;
  vga::Dots stall_;
  ReadMonotonic monotonic_;
  int64_t startNanoseconds_;  // the host's time at the machine's moment 0
  vga::Dots now_;
};
