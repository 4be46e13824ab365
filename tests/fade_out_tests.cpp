/*
 * Runs the fade over a full palette and frame. An observer copies the palette at each retrace, and
 * chosen copies are compared with the starting palette lowered by as many levels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effects/fade_out.h"
#include "machine_fixture.h"

namespace {

class FadeOutTest : public MachineTest {
 protected:
  FadeOutTest() {
    SetVideoMode(kGraphicsMode);
    for (int e = 0; e < 256; ++e) {
      SetEntry(e, {static_cast<uint8_t>(e % 64), static_cast<uint8_t>(63 - e % 64),
                   static_cast<uint8_t>(e / 4)});
    }
    SetEntry(255, {63, 63, 63});
    SetEntry(0, {0, 0, 0});
    for (int i = 0; i < kFrameBufferSize; ++i) {
      // 31 is odd, so each run of 256 pixels holds every byte value once.
      pc.GraphicsMemory()[i] = static_cast<uint8_t>(i * 31);
    }
  }
};

uint8_t Less(uint8_t v, int s) {
  // v - s is an int and may fall below 0: 10 less 30 gives 0, not a wrapped byte.
  return static_cast<uint8_t>(std::max(0, v - s));
}

}  // namespace

TEST_F(FadeOutTest, LowersEveryComponentOneLevelPerRetraceToBlack) {
  const PaletteSnapshot start = pc.Dac().Palette();
  const auto frame = FrameCopy();
  std::vector<PaletteSnapshot> seen;
  pc.SetRetraceObserver([&](const Screen& s) { seen.push_back(*s.palette); });
  FadeOut();
  // The last step shows only at the following retrace, so one more wait brings the 65th copy: the
  // start and 64 steps.
  WaitRetrace();
  ASSERT_EQ(seen.size(), 65u);  // seen[s]: after step s
  for (int s : {0, 1, 2, 30, 62, 63, 64}) {
    for (int e = 0; e < 256; ++e) {
      const DacColor c = start.entry[e];
      ASSERT_EQ(seen[s].entry[e], (DacColor{Less(c.red, s), Less(c.green, s), Less(c.blue, s)}))
          << "entry " << e << " after step " << s;
    }
  }
  EXPECT_EQ(seen[1].entry[255], (DacColor{62, 62, 62}));
  EXPECT_EQ(seen[62].entry[255], (DacColor{1, 1, 1}));
  EXPECT_EQ(seen[63].entry[255], (DacColor{0, 0, 0}));
  EXPECT_EQ(FrameCopy(), frame) << "the fade touched a pixel";
}
