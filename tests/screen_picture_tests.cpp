#include <gtest/gtest.h>

#include "advert/advert.h"
#include "frontends/web/screen_picture.h"
#include "machine_fixture.h"
#include "tools/column_steps.h"

namespace {

class ScreenPictureTest : public MachineTest {
 protected:
  const uint8_t* At(int x, int y) const { return picture.Rgba() + 4 * (y * picture.Width() + x); }
  ScreenPicture picture;
};

TEST_F(ScreenPictureTest, TheGraphicsFrameGoesThroughThePaletteAsItStands) {
  RunToColumnStep(pc, 100);
  picture.Draw(pc.CurrentScreen());
  ASSERT_EQ(picture.Width(), 320);
  ASSERT_EQ(picture.Height(), 200);
  for (int y = 0; y < 200; y += 7) {
    for (int x = 0; x < 320; x += 3) {
      const DacColor c = Entry(Pixel(x, y));
      const uint8_t* p = At(x, y);
      ASSERT_EQ(p[0], DacLevelTo8Bit(c.red)) << x << "," << y;
      ASSERT_EQ(p[1], DacLevelTo8Bit(c.green)) << x << "," << y;
      ASSERT_EQ(p[2], DacLevelTo8Bit(c.blue)) << x << "," << y;
      ASSERT_EQ(p[3], 255);
    }
  }
}

TEST_F(ScreenPictureTest, TheTextScreenIs720By400InTheTextModesColours) {
  pc.SetConsoleShowsStandardOutput(true);
  pc.PressAndRelease(kSpaceScanCode);
  RunAdvert();
  Screen screen = pc.CurrentScreen();
  screen.retrace = 8;  // the cursor is showing
  picture.Draw(screen);
  ASSERT_EQ(picture.Width(), 720);
  ASSERT_EQ(picture.Height(), 400);
  int lit = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 720; ++x) {
      const uint8_t* p = At(x, y);
      ASSERT_TRUE((p[0] == 0 || p[0] == 170) && p[0] == p[1] && p[1] == p[2]) << x << "," << y;
      lit += p[0] == 170;
    }
  }
  EXPECT_GT(lit, 500);
  EXPECT_EQ(At(4, 2 * 16 + 13)[0], 170);  // the cursor, under the third line
  EXPECT_EQ(At(4, 2 * 16 + 12)[0], 0);
}

}  // namespace
