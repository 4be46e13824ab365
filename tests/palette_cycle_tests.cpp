/*
 * Checks that CyclePalette turns palette entries 27 to 70 by one place per call and leaves the
 * others alone. The fixture sets the graphics mode and the colour ramp on the emulated PC, then
 * keeps a snapshot to compare with. The tests look at the colours after a number of calls, at the
 * moment of the retrace, and as seen through the pixels of the backdrop.
 */
#include <gtest/gtest.h>

#include "effects/backdrop.h"
#include "effects/palette_cycle.h"
#include "machine_fixture.h"

namespace {

class PaletteCycle : public MachineTest {
 protected:
  // The base class has already made the machine active, and the snapshot must come last to hold
  // the ramp.
  PaletteCycle() {
    SetVideoMode(kGraphicsMode);
    SetColorRamp();
    before = pc.Dac().Palette();
  }
  PaletteSnapshot before;
};

}  // namespace

TEST_F(PaletteCycle, RotatesTheRampByOnePlacePerCall) {
  struct Case {
    int calls;
    int entry;
    DacColor expected;
  } cases[] = {
      {1, 27, {3, 0, 60}},  {1, 47, {63, 0, 0}},  {1, 48, {63, 0, 0}},
      {1, 69, {0, 0, 63}},  {1, 70, {0, 0, 63}},  {22, 27, {63, 0, 0}},
      {22, 70, {63, 0, 0}}, {22, 48, {0, 0, 63}}, {22, 49, {0, 0, 63}},
  };
  // Carried from case to case, so the calls in the table must not decrease.
  int done = 0;
  for (const Case& c : cases) {
    for (; done < c.calls; ++done) {
      CyclePalette();
    }
    EXPECT_EQ(Entry(c.entry), c.expected) << "entry " << c.entry << " after " << c.calls;
  }
}

TEST_F(PaletteCycle, AfterNCallsEntryKHoldsWhatEntry27PlusKMinus27PlusNMod44Held) {
  // Any palette will do: give every entry its own colour first.
  for (int e = 0; e < 256; ++e) {
    // Red and green together, e % 64 and e / 64, differ for all 256 entries while staying within
    // the DAC's 0 to 63.
    SetEntry(e, {static_cast<uint8_t>(e % 64), static_cast<uint8_t>(e / 64),
                 static_cast<uint8_t>((e * 7) % 64)});
  }
  const PaletteSnapshot start = pc.Dac().Palette();
  for (int n = 1; n <= 44; ++n) {
    CyclePalette();
    for (int k = 0; k < 256; ++k) {
      // Entry 70 after one call comes from 27 + (43 + 1) % 44, which is 27; after 44 calls every
      // entry is back.
      const int from = k < 27 || k > 70 ? k : 27 + (k - 27 + n) % 44;
      ASSERT_EQ(Entry(k), start.entry[from]) << "entry " << k << " after " << n << " calls";
    }
  }
}

TEST_F(PaletteCycle, TheLastEntryIsReplacedOnlyOnceTheRetraceHasBegun) {
  PaletteSnapshot atRetrace{};
  pc.SetRetraceObserver([&](const Screen& s) { atRetrace = *s.palette; });
  CyclePalette();
  // At the retrace 27 to 69 have already moved down by one, but 70 still has its old colour; it
  // gets the old 27 afterwards.
  EXPECT_EQ(atRetrace.entry[69], before.entry[70]);
  EXPECT_EQ(atRetrace.entry[70], before.entry[70]);
  EXPECT_EQ(atRetrace.entry[27], before.entry[28]);
  EXPECT_EQ(Entry(70), before.entry[27]);
  EXPECT_EQ(clock.Now(), vga::RetraceStart(0));
}

TEST_F(PaletteCycle, StripesTravelOnePixelPerCall) {
  ShowBackdrop();
  const PaletteSnapshot shown = pc.Dac().Palette();
  CyclePalette();
  auto colorAt = [&](int x, int y) { return Entry(Pixel(x, y)); };
  for (int x : {0, 10, 43, 200, 318}) {
    // The pixels stay the same and only their colours change, so column x now shows what x + 1
    // showed before.
    EXPECT_EQ(colorAt(x, 10), shown.entry[Pixel(x + 1, 10)]) << "column " << x;
  }
  for (int y : {43, 100, 164}) {
    EXPECT_EQ(colorAt(5, y), shown.entry[Pixel(5, y + 1)]) << "row " << y;
  }
}
