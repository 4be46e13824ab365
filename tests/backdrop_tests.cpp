/*
 * Checks the backdrop's colors, geometry and fade-in on the emulated PC. The fixture sets the
 * graphics mode and loads the ramp, so a test starts with the palette ready and the stripes not
 * yet drawn; ShowBackdrop then draws them and runs the fade. The fade is watched through a retrace
 * observer, which sees the palette as the display does, once a retrace.
 */
#include <gtest/gtest.h>

#include <vector>

#include "display/emulated/default_palette.h"
#include "effects/backdrop.h"
#include "machine_fixture.h"

namespace {

// The expected ramp, for entries 27 to 70 only. Each half has 22 entries, so m runs from 0 to 21
// and 3 * m covers 0 to 63 exactly. Entry 38 gives m = 11, hence (33, 0, 30).
DacColor RampColor(int entry) {
  const int m = entry <= 48 ? entry - 27 : entry - 49;
  const uint8_t rising = static_cast<uint8_t>(3 * m);
  const uint8_t falling = static_cast<uint8_t>(63 - 3 * m);
  return entry <= 48 ? DacColor{rising, 0, falling} : DacColor{falling, 0, rising};
}

class Backdrop : public MachineTest {
 protected:
  // The ramp goes in after the mode, because setting the mode loads the default palette, which
  // must survive outside entries 27 to 70.
  Backdrop() {
    SetVideoMode(kGraphicsMode);
    SetColorRamp();
  }
};

}  // namespace

TEST_F(Backdrop, RampRunsBlueRedBlueAndClosesOnItself) {
  for (int e = 27; e <= 70; ++e) {
    EXPECT_EQ(Entry(e), RampColor(e)) << "entry " << e;
    EXPECT_EQ(Entry(e).red + Entry(e).blue, 63) << "entry " << e;
  }
  EXPECT_EQ(Entry(27), (DacColor{0, 0, 63}));
  EXPECT_EQ(Entry(48), (DacColor{63, 0, 0}));
  EXPECT_EQ(Entry(49), (DacColor{63, 0, 0}));
  EXPECT_EQ(Entry(70), (DacColor{0, 0, 63}));
  const PaletteSnapshot defaults = Mode13DefaultPalette();
  for (int e : {0, 1, 26, 71, 255}) {
    EXPECT_EQ(Entry(e), defaults.entry[e]) << "entry " << e << " is not the ramp's";
  }
  EXPECT_EQ(Entry(0), (DacColor{0, 0, 0}));
}

TEST_F(Backdrop, StripesLieWhereTheGeometrySays) {
  ShowBackdrop();
  struct Case {
    int x, y, entry;
  } cases[] = {
      {0, 0, 27},   {43, 0, 70},    {44, 0, 27}, {319, 0, 38},   {319, 42, 38},  {5, 42, 32},
      {5, 166, 32}, {319, 199, 38}, {0, 43, 70}, {319, 43, 70},  {0, 44, 27},    {100, 87, 70},
      {7, 165, 60}, {319, 60, 43},  {0, 75, 58}, {160, 135, 30}, {160, 150, 45},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pixel(c.x, c.y), c.entry) << "pixel (" << c.x << ", " << c.y << ")";
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Rows 43 to 165 are striped by y, the rest by x. At (319, 42), 319 % 44 is 11, giving entry
      // 38.
      const int expected = (y >= 43 && y <= 165 ? y : x) % 44 + 27;
      ASSERT_EQ(Pixel(x, y), expected) << "pixel (" << x << ", " << y << ")";
    }
  }
}

TEST_F(Backdrop, FadeInRaisesEveryComponentOneLevelPerRetrace) {
  // Entry 38 is (33, 0, 30): each component rises on its own, no scaling.
  std::vector<PaletteSnapshot> afterStep;  // as seen at the next retrace
  pc.SetRetraceObserver([&](const Screen& s) { afterStep.push_back(*s.palette); });
  // Copied before the fade, which starts from black and would leave no target to compare with.
  const PaletteSnapshot target = pc.Dac().Palette();
  ShowBackdrop();
  WaitRetrace();  // shows the last step's writes
  // Index s holds the palette after s steps: 64 steps, and the black before them.
  ASSERT_EQ(afterStep.size(), 65u);
  EXPECT_EQ(afterStep[0].entry[38], (DacColor{0, 0, 0}));  // black before the first step
  EXPECT_EQ(afterStep[20].entry[38], (DacColor{20, 0, 20}));
  EXPECT_EQ(afterStep[31].entry[38], (DacColor{31, 0, 30}));
  EXPECT_EQ(afterStep[62].entry[27], (DacColor{0, 0, 62}));
  EXPECT_EQ(afterStep[63].entry[27], (DacColor{0, 0, 63}));
  // Step 64 must equal step 63, since no component exceeds 63.
  for (int s : {1, 20, 42, 63, 64}) {
    for (int e = 0; e < 256; ++e) {
      const DacColor t = target.entry[e];
      const DacColor expected{static_cast<uint8_t>(std::min<int>(s, t.red)),
                              static_cast<uint8_t>(std::min<int>(s, t.green)),
                              static_cast<uint8_t>(std::min<int>(s, t.blue))};
      ASSERT_EQ(afterStep[s].entry[e], expected) << "entry " << e << " after step " << s;
    }
  }
  for (int e = 0; e < 256; ++e) {
    ASSERT_EQ(Entry(e), target.entry[e]) << "entry " << e;
  }
}

TEST_F(Backdrop, FadeInStartsFromWhatTheDisplayHoldsAndNeverLowers) {
  // A value raised behind the fade's back, above its target, is left alone.
  int retraces = 0;
  pc.SetRetraceObserver([&](const Screen&) {
    // Early enough for blue, put back to 0, to climb its 42 levels in the steps left.
    if (++retraces == 10) {
      SetEntry(1, {50, 1, 0});  // entry 1's target is (0, 0, 42)
    }
  });
  ShowBackdrop();
  EXPECT_EQ(Entry(1), (DacColor{50, 1, 42}));
}
