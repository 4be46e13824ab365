#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "advert/advert.h"
#include "display/emulated/scan_codes.h"
#include "display/emulated/text_screen.h"
#include "frontends/steps/column_steps.h"
#include "frontends/web/screen_picture.h"
#include "machine_fixture.h"

namespace {

class ScreenPictureTest : public MachineTest {
 protected:
  std::vector<uint8_t> CanvasOf(int w, int h) {
    const uint8_t* rgba = picture.Canvas(w, h);
    return std::vector<uint8_t>(rgba, rgba + 4 * static_cast<size_t>(w) * h);
  }
  ScreenPicture picture;
};

TEST_F(ScreenPictureTest, AtFiveBySixEachPixelIsItsPaletteColorOpaque) {
  RunToColumnStep(pc, 100);
  picture.Take(pc.CurrentScreen());
  const std::vector<uint8_t> canvas = CanvasOf(1600, 1200);
  for (int y = 0; y < 1200; ++y) {
    for (int x = 0; x < 1600; ++x) {
      const DacColor c = Entry(Pixel(x / 5, y / 6));
      const uint8_t* p = &canvas[4 * (static_cast<size_t>(y) * 1600 + x)];
      ASSERT_EQ(p[0], DacLevelTo8Bit(c.red)) << x << "," << y;
      ASSERT_EQ(p[1], DacLevelTo8Bit(c.green)) << x << "," << y;
      ASSERT_EQ(p[2], DacLevelTo8Bit(c.blue)) << x << "," << y;
      ASSERT_EQ(p[3], 255) << x << "," << y;
    }
  }
}

TEST_F(ScreenPictureTest, BarsAreOpaqueBlackAndAnotherSizeAndBackGivesTheSameCanvas) {
  RunToColumnStep(pc, 100);
  picture.Take(pc.CurrentScreen());
  const std::vector<uint8_t> wide = CanvasOf(1000, 600);  // the picture is 800 x 600 at x 100
  for (int y = 0; y < 600; y += 5) {
    for (int x : {0, 99, 900, 999}) {
      const uint8_t* p = &wide[4 * (static_cast<size_t>(y) * 1000 + x)];
      ASSERT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255) << x << "," << y;
    }
  }
  CanvasOf(300, 900);
  EXPECT_EQ(CanvasOf(1000, 600), wide);
}

// The bars are put with a new size only; a new palette changes the picture.
TEST_F(ScreenPictureTest, ANewPaletteChangesThePictureANewSizeTheWholeCanvas) {
  RunToColumnStep(pc, 100);
  picture.Take(pc.CurrentScreen());
  CanvasOf(1000, 600);  // the picture is 800 x 600 at x 100
  const auto changedIs = [&](int x, int y, int w, int h) {
    const PictureRect c = picture.Changed();
    return c.x == x && c.y == y && c.w == w && c.h == h;
  };
  EXPECT_TRUE(changedIs(0, 0, 1000, 600)) << "first picture";
  RunToColumnStep(pc, 101);
  picture.Take(pc.CurrentScreen());
  CanvasOf(1000, 600);
  EXPECT_TRUE(changedIs(100, 0, 800, 600)) << "the palette turned";
  CanvasOf(1000, 700);
  EXPECT_TRUE(changedIs(0, 0, 1000, 700)) << "a new size";
}

TEST_F(ScreenPictureTest, TheTextScreenIsDrawnFromIts720By400Dots) {
  pc.SetConsoleShowsStandardOutput(true);
  pc.PressAndRelease(scan::kSpace);
  RunAdvert();
  Screen screen = pc.CurrentScreen();
  screen.retrace = 8;  // the cursor is showing
  picture.Take(screen);
  ASSERT_EQ(picture.SourceWidth(), 720);
  ASSERT_EQ(picture.SourceHeight(), 400);
  // At 1440 x 1080 the dots are 2 x 2.7 pixels: 16 dots of a row are 43.2.
  const std::vector<uint8_t> canvas = CanvasOf(1440, 1080);
  int lit = 0;
  for (int y = 0; y < 1080; ++y) {
    for (int x = 0; x < 1440; ++x) {
      const uint8_t* p = &canvas[4 * (static_cast<size_t>(y) * 1440 + x)];
      ASSERT_TRUE(p[0] == p[1] && p[1] == p[2] && p[0] <= 170) << x << "," << y;
      if (y >= 130) {  // below the cursor, under the third line
        ASSERT_EQ(p[0], 0) << x << "," << y;
      }
      lit += y < 87 && p[0] == 170;
    }
  }
  EXPECT_GT(lit, 4000);
  EXPECT_EQ(canvas[4 * (static_cast<size_t>(2 * 43.2 + 13 * 2.7 + 1) * 1440 + 4)],
            170);  // the cursor
}

// After the run the cursor blinks: each picture is the one a fresh
// ScreenPicture draws, and only the cursor's cell is said to change.
TEST_F(ScreenPictureTest, BlinkingChangesOnlyTheCursorCellAndDrawsTheWholePicture) {
  pc.SetConsoleShowsStandardOutput(true);
  pc.PressAndRelease(scan::kSpace);
  RunAdvert();
  Screen screen = pc.CurrentScreen();
  constexpr int kW = 1366;  // dots neither whole nor the same across and down
  constexpr int kH = 768;
  for (const uint64_t retrace : {0, 8, 16, 24, 32, 40, 48}) {
    screen.retrace = retrace;
    picture.Take(screen);
    const std::vector<uint8_t> shown = CanvasOf(kW, kH);
    const PictureRect changed = picture.Changed();
    ScreenPicture fresh;
    fresh.Take(screen);
    const uint8_t* whole = fresh.Canvas(kW, kH);
    ASSERT_EQ(0, std::memcmp(shown.data(), whole, shown.size())) << "retrace " << retrace;
    if (retrace == 0) {
      EXPECT_TRUE(changed.x == 0 && changed.y == 0 && changed.w == kW && changed.h == kH);
      continue;
    }
    // The picture is 1024 x 768 at x 171: a cell is 12.8 x 30.72 pixels,
    // and the cursor is on two of its sixteen lines.
    const PictureRect fit = FitPicture(kW, kH);
    const double cellW = fit.w / 80.0;
    const double cellH = fit.h / 25.0;
    const text::Cursor cursor = screen.cursor;
    EXPECT_GE(changed.x, fit.x + static_cast<int>(cursor.column * cellW) - 1) << retrace;
    EXPECT_LE(changed.x + changed.w, fit.x + static_cast<int>((cursor.column + 1) * cellW) + 2)
        << retrace;
    EXPECT_GE(changed.y, static_cast<int>(cursor.row * cellH + 13 * cellH / 16) - 1) << retrace;
    EXPECT_LE(changed.y + changed.h, static_cast<int>(cursor.row * cellH + 15 * cellH / 16) + 2)
        << retrace;
  }
}

}  // namespace
