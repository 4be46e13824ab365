/*
 * Checks the timing of the emulated VGA, first as plain arithmetic on dots and then through the
 * machine. The pure functions say from a time whether the retrace pulse is on and when that next
 * changes. The machine tests then call WaitRetrace and compare the clock with vga::RetraceStart,
 * or record what an observer is handed at each retrace.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "display/emulated/vga_timing.h"
#include "machine_fixture.h"

using vga::Dots;

TEST(VgaTiming, FrameAndRetraceLastWhatMode13hTakes) {
  EXPECT_NEAR(1.0 / vga::DotsToSeconds(vga::kDotsPerFrame), 70.086, 0.001);
  EXPECT_NEAR(vga::DotsToSeconds(vga::kDotsPerFrame) * 1e3, 14.268, 0.001);
  EXPECT_NEAR(vga::DotsToSeconds(vga::kRetraceStart) * 1e3, 13.092, 0.001);
  EXPECT_NEAR(vga::DotsToSeconds(vga::kRetraceLength) * 1e6, 63.6, 0.05);
}

// The pulse takes in its first dot but not its end, and the next edge is always later than t: at
// start it is end, and at end it is the start of the next frame's pulse.
TEST(VgaTiming, RetraceBitAndItsNextEdge) {
  const Dots start = vga::kRetraceStart;
  const Dots end = start + vga::kRetraceLength;
  const Dots frame = vga::kDotsPerFrame;
  struct Case {
    const char* name;
    Dots t;
    bool inRetrace;
    Dots nextEdge;
  } cases[] = {
      {"top of the first frame", 0, false, start},
      {"just before the pulse", start - 1, false, start},
      {"first dot of the pulse", start, true, end},
      {"last dot of the pulse", end - 1, true, end},
      {"first dot after the pulse", end, false, frame + start},
      {"last dot of the frame", frame - 1, false, frame + start},
      {"pulse of a later frame", 1000 * frame + start + 5, true, 1000 * frame + end},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vga::InVerticalRetrace(c.t), c.inRetrace) << c.name;
    EXPECT_EQ(vga::NextRetraceEdge(c.t), c.nextEdge) << c.name;
  }
}

using RetraceWait = MachineTest;

TEST_F(RetraceWait, ReturnsAtTheStartOfTheComingRetrace) {
  WaitRetrace();
  EXPECT_EQ(clock.Now(), vga::RetraceStart(0));
  // The clock now stands on the first dot of pulse 0, so this call must pass over the pulse it is
  // in.
  WaitRetrace();
  EXPECT_EQ(clock.Now(), vga::RetraceStart(1));
}

TEST_F(RetraceWait, EnteredDuringARetraceReturnsAtTheStartOfTheNext) {
  uint64_t retrace = 3;
  for (Dots into : {Dots{0}, Dots{1}, vga::kRetraceLength - 1}) {
    clock.WaitUntil(vga::RetraceStart(retrace) + into);
    ASSERT_TRUE(vga::InVerticalRetrace(clock.Now()));
    WaitRetrace();
    EXPECT_EQ(clock.Now(), vga::RetraceStart(retrace + 1)) << into << " dots into the pulse";
    // The wait ended at retrace + 1, so a step of two keeps the next target ahead of the clock.
    retrace += 2;
  }
}

TEST_F(RetraceWait, EveryRetraceHandsOverThePictureAsItStandsThen) {
  std::vector<Screen> seen;
  std::vector<uint8_t> entry1Red;
  pc.SetRetraceObserver([&](const Screen& s) {
    seen.push_back(s);
    // Read during the call, because the copied Screen keeps only a pointer to the palette, and a
    // later SetColor could show through it.
    entry1Red.push_back(s.palette->entry[1].red);
  });
  SetVideoMode(kGraphicsMode);
  SetColor(1, 10, 0, 0);
  WaitRetrace();
  SetColor(1, 20, 0, 0);  // after the retrace began: seen at the next one
  WaitRetrace();
  WaitRetrace();
  ASSERT_EQ(seen.size(), 3u);
  for (uint64_t n = 0; n < 3; ++n) {
    EXPECT_EQ(seen[n].retrace, n);
    EXPECT_EQ(seen[n].time, vga::RetraceStart(n));
    EXPECT_EQ(seen[n].mode, kGraphicsMode);
  }
  // Retrace 0 comes before the second SetColor and sees 10; retraces 1 and 2 see 20.
  EXPECT_EQ(entry1Red, (std::vector<uint8_t>{10, 20, 20}));
}
