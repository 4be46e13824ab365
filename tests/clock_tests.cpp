// The real-time clock on a made-up host: the host's monotonic time moves
// only when the clock sleeps (to the moment it asked for) or when a test
// moves it, and every sleep is written down.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/display.h"
#include "display/emulated/clock.h"
#include "display/emulated/emulated_pc.h"
#include "display/emulated/vga_timing.h"

namespace {

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
// The host's clock reads no particular time when the machine starts.
constexpr int64_t kHostStart = 987 * kNanosecondsPerSecond + 654'321;

constexpr int64_t Nanoseconds(vga::Dots d) {
  return static_cast<int64_t>(d * kNanosecondsPerSecond / vga::kPixelClockHz);
}

class RealTime : public ::testing::Test {
 protected:
  RealTimeClock Clock(vga::Dots stall) {
    return RealTimeClock(
        [this](int64_t wake) {
          sleptUntil.push_back(wake);
          host = wake;
        },
        stall, [this] { return host; });
  }

  // The host's moment for the machine's moment t.
  static int64_t HostAt(vga::Dots t) { return kHostStart + Nanoseconds(t); }
  // The machine's moment for the host's present.
  vga::Dots Present() const {
    return static_cast<vga::Dots>(host - kHostStart) * vga::kPixelClockHz / kNanosecondsPerSecond;
  }

  int64_t host = kHostStart;
  std::vector<int64_t> sleptUntil;
};

}  // namespace

TEST_F(RealTime, OnTimeItSleepsToEachRetracesMoment) {
  RealTimeClock clock = Clock(vga::kDotsPerFrame);
  std::vector<int64_t> moments;
  for (uint64_t n = 0; n < 5; ++n) {
    host += 2'000'000;  // the program's work: 2 ms of a 14.3 ms frame
    clock.WaitUntil(vga::RetraceStart(n));
    moments.push_back(HostAt(vga::RetraceStart(n)));
    ASSERT_EQ(clock.Now(), vga::RetraceStart(n)) << "retrace " << n;
  }
  EXPECT_EQ(sleptUntil, moments);
}

TEST_F(RealTime, AClockStartedLateInAFrameSleepsOnlyTheRestOfIt) {
  // Started a line before the first retrace, as the live run is: the
  // machine's moment is that line, and the host sleeps one line's time.
  const vga::Dots start = vga::kRetraceStart - vga::kDotsPerLine;
  RealTimeClock clock(
      [this](int64_t wake) {
        sleptUntil.push_back(wake);
        host = wake;
      },
      vga::kDotsPerFrame, [this] { return host; }, start);
  EXPECT_EQ(clock.Now(), start);
  clock.WaitUntil(vga::RetraceStart(0));
  EXPECT_EQ(clock.Now(), vga::RetraceStart(0));
  ASSERT_EQ(sleptUntil.size(), 1u);
  EXPECT_NEAR(static_cast<double>(sleptUntil[0] - kHostStart),
              static_cast<double>(Nanoseconds(vga::kDotsPerLine)), 1.0);
  // The moments after keep to the host's from where the clock started.
  clock.WaitUntil(vga::RetraceStart(1));
  EXPECT_EQ(sleptUntil.back(), kHostStart - Nanoseconds(start) + Nanoseconds(vga::RetraceStart(1)));
}

TEST_F(RealTime, AShortLatenessIsCaughtUpWithoutSleeping) {
  struct Case {
    const char* name;
    vga::Dots stall;
    vga::Dots late;       // past retrace 1's moment when the host wakes
    uint64_t lastMissed;  // the last retrace that has started by then
  };
  const Case cases[] = {
      {"half a frame late, a frame allowed", vga::kDotsPerFrame, vga::kDotsPerFrame / 2, 1},
      {"two and a half frames late, three allowed", 3 * vga::kDotsPerFrame,
       5 * vga::kDotsPerFrame / 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host = kHostStart;
    sleptUntil.clear();
    RealTimeClock clock = Clock(c.stall);
    clock.WaitUntil(vga::RetraceStart(0));
    host = HostAt(vga::RetraceStart(1) + c.late);
    // Every retrace missed is still lived through, each at its own moment,
    // none slept for.
    for (uint64_t n = 1; n <= c.lastMissed; ++n) {
      clock.WaitUntil(vga::RetraceStart(n));
      EXPECT_EQ(clock.Now(), vga::RetraceStart(n)) << "retrace " << n;
    }
    EXPECT_EQ(sleptUntil, std::vector<int64_t>{HostAt(vga::RetraceStart(0))});
    // Caught up: the next one is slept for again.
    clock.WaitUntil(vga::RetraceStart(c.lastMissed + 1));
    EXPECT_EQ(sleptUntil.back(), HostAt(vga::RetraceStart(c.lastMissed + 1)));
    EXPECT_EQ(clock.Now(), vga::RetraceStart(c.lastMissed + 1));
  }
}

TEST_F(RealTime, AStallPastTheAllowanceJumpsToThePresent) {
  struct Case {
    const char* name;
    vga::Dots stall;
    vga::Dots behind;  // past retrace 0's moment when the host wakes
    uint64_t next;     // the first retrace after then
  };
  const Case cases[] = {
      {"ten frames and a quarter behind, a frame allowed", vga::kDotsPerFrame,
       10 * vga::kDotsPerFrame + vga::kDotsPerFrame / 4, 11},
      {"a frame and a quarter behind, a frame allowed", vga::kDotsPerFrame,
       5 * vga::kDotsPerFrame / 4, 2},
      {"three frames and a half behind, three allowed", 3 * vga::kDotsPerFrame,
       7 * vga::kDotsPerFrame / 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host = kHostStart;
    sleptUntil.clear();
    RealTimeClock clock = Clock(c.stall);
    clock.WaitUntil(vga::RetraceStart(0));
    host = HostAt(vga::RetraceStart(0) + c.behind);
    const vga::Dots present = Present();
    EXPECT_EQ(clock.Now(), present);
    // A retrace the stall swallowed is past: no sleep, and the clock stays
    // in the present rather than going back to it.
    clock.WaitUntil(vga::RetraceStart(c.next - 1));
    EXPECT_EQ(clock.Now(), present);
    // The first retrace after the present is the first slept for again.
    clock.WaitUntil(vga::RetraceStart(c.next));
    EXPECT_EQ(sleptUntil, (std::vector<int64_t>{HostAt(vga::RetraceStart(0)),
                                                HostAt(vga::RetraceStart(c.next))}));
  }
}

TEST_F(RealTime, AfterAStallTheMachineShowsTheLatestRetraceNotEveryOneMissed) {
  RealTimeClock clock = Clock(vga::kDotsPerFrame);
  EmulatedPc pc(clock);
  ActiveMachine active(pc);
  std::vector<uint64_t> shown;
  pc.SetRetraceObserver([&](const Screen& s) {
    shown.push_back(s.retrace);
    if (s.retrace == 3) {  // the host stalls for ten frames and a quarter
      host += Nanoseconds(10 * vga::kDotsPerFrame + vga::kDotsPerFrame / 4);
    }
  });
  for (int i = 0; i < 100 && (shown.empty() || shown.back() < 16); ++i) {
    WaitRetrace();
  }
  EXPECT_EQ(shown, (std::vector<uint64_t>{0, 1, 2, 3, 13, 14, 15, 16}));
}
