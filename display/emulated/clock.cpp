/*
 * Measures the machine's time in pixel-clock dots and waits for its moments, either by moving a
 * counter or by sleeping on the host's monotonic clock. The real-time clock fixes the host time of
 * moment 0 once, at construction, and converts against it both ways. Each clock's present, now_,
 * moves only forwards.
 */
#include "display/emulated/clock.h"

#include <cerrno>
#include <ctime>
#include <utility>

namespace {

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;

// 25.175 MHz: 1 dot = 40000/1007 ns exactly.
constexpr int64_t DotsToNanoseconds(vga::Dots d) {
  // The product passes 64 bits after some twelve minutes of dots, hence the 128-bit step.
  return static_cast<int64_t>(static_cast<unsigned __int128>(d) * kNanosecondsPerSecond /
                              vga::kPixelClockHz);
}

constexpr vga::Dots NanosecondsToDots(int64_t ns) {
  return static_cast<vga::Dots>(static_cast<unsigned __int128>(ns) * vga::kPixelClockHz /
                                kNanosecondsPerSecond);
}

}  // namespace

void VirtualClock::WaitUntil(vga::Dots t) {
  if (t > now_) {
    now_ = t;
  }
}

int64_t RealTimeClock::MonotonicNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * kNanosecondsPerSecond + ts.tv_nsec;
}

void RealTimeClock::SleepOnMonotonicClock(int64_t wake) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(wake / kNanosecondsPerSecond);
  ts.tv_nsec = static_cast<long>(wake % kNanosecondsPerSecond);
  // The wake time is absolute, so going back to sleep after a signal does not lengthen the wait.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

// startNanoseconds_ is worked out by calling monotonic_, which must therefore stay declared before
// it.
RealTimeClock::RealTimeClock(SleepUntil sleepUntil, vga::Dots stall, ReadMonotonic monotonic,
                             vga::Dots start)
    : sleepUntil_(std::move(sleepUntil)),
      stall_(stall),
      monotonic_(std::move(monotonic)),
      startNanoseconds_(monotonic_() - DotsToNanoseconds(start)),
      now_(start) {}

vga::Dots RealTimeClock::Elapsed() const {
  return NanosecondsToDots(monotonic_() - startNanoseconds_);
}

vga::Dots RealTimeClock::Now() {
  const vga::Dots real = Elapsed();
  if (real > now_ + stall_) {
    now_ = real;
  }
  return now_;
}

void RealTimeClock::WaitUntil(vga::Dots t) {
  if (t <= now_) {
    return;
  }
  if (Elapsed() >= t) {  // already past: no need to ask the kernel
    // Takes t, not the real time, so a short lag is made up moment by moment.
    now_ = t;
    return;
  }
  sleepUntil_(startNanoseconds_ + DotsToNanoseconds(t));
  now_ = t;
}
