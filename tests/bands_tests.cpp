#include <gtest/gtest.h>

#include <vector>

#include "effects/backdrop.h"
#include "effects/bands.h"
#include "machine_fixture.h"

namespace {

constexpr uint8_t kBlank = ' ';
constexpr uint8_t kFullBlock = 0xDB;  // every pixel set

// The band tests start where the run starts the scroller: backdrop drawn,
// bounce reset, character set located.
class Bands : public MachineTest {
 protected:
  Bands() {
    SetVideoMode(kGraphicsMode);
    fontBase = LocateFont();
    SetColorRamp();
    ShowBackdrop();
    bounceOffset = 0;
    bounceStep = 1;
  }

  // One message position: columns 0 to 7, as the run calls them.
  void AdvanceGlyph(uint8_t lower, uint8_t upper) {
    for (uint16_t c = 0; c <= 7; ++c) {
      AdvanceColumn(lower, upper, c);
    }
  }

  bool GlyphBit(uint8_t code, int row, int column) const {
    return (pc.FarLoad(fontBase.segment, static_cast<uint16_t>(fontBase.offset + code * 16 + row))
            << column) &
           0x80;
  }
};

}  // namespace

TEST_F(Bands, AScrollMovesTheBandsRowsLeftAndLeavesBlackInColumn319) {
  const auto before = FrameCopy();
  ScrollLowerBand();
  for (int y = 0; y < kScreenHeight; ++y) {
    const bool inBand = y >= 135 && y <= 150;
    for (int x = 0; x < kScreenWidth; ++x) {
      const uint8_t expected = !inBand    ? before[y * 320 + x]
                               : x == 319 ? 0
                                          : before[y * 320 + x + 1];
      ASSERT_EQ(Pixel(x, y), expected) << "pixel (" << x << ", " << y << ")";
    }
  }
  ScrollUpperBand();
  EXPECT_EQ(Pixel(319, 60), 0);
  EXPECT_EQ(Pixel(319, 75), 0);
  EXPECT_EQ(Pixel(319, 59), before[59 * 320 + 319]);
  EXPECT_EQ(Pixel(319, 76), before[76 * 320 + 319]);
}

TEST_F(Bands, TheLowerBandCutsTheLettersOutOfAColoredBar) {
  const uint8_t code = 'A';
  AdvanceGlyph(kBlank, 0);  // past the first column, which lands on the backdrop
  AdvanceGlyph(code, 0);
  // The glyph's 8 columns now stand in pixel columns 311 to 318.
  for (int column = 0; column < 8; ++column) {
    for (int row = 0; row < 16; ++row) {
      const uint8_t expected = GlyphBit(code, row, column) ? 0 : 70 - row - column;
      EXPECT_EQ(Pixel(311 + column, 135 + row), expected) << "row " << row << " column " << column;
    }
  }
  EXPECT_EQ(Pixel(319, 135), 0);
}

TEST_F(Bands, AnEmptyGlyphIsAFullColumnBelowAndNothingAbove) {
  AdvanceGlyph(kBlank, kBlank);
  AdvanceGlyph(0, 0);
  for (int x = 303; x <= 318; ++x) {
    for (int row = 0; row < 16; ++row) {
      EXPECT_EQ(Pixel(x, 135 + row), 70 - row - (x - 303) % 8) << x << ", " << row;
    }
  }
  for (int x = 288; x <= 319; ++x) {
    for (int y = 60; y <= 75; ++y) {
      EXPECT_EQ(Pixel(x, y), 0) << x << ", " << y;
    }
  }
}

TEST_F(Bands, TheBounceWalksOneGlyphPeriod) {
  std::vector<int> offsets;
  for (int step = 0; step < 17; ++step) {
    AdvanceColumn(0, 0, static_cast<uint16_t>(step % 8));
    offsets.push_back(bounceOffset);
  }
  EXPECT_EQ(offsets, (std::vector<int>{1, 2, 3, 2, 1, 0, -1, 0, 1, 2, 3, 2, 1, 0, -1, 0, 1}));
}

TEST_F(Bands, EveryUpperGlyphIsDoubleWidthWithTheSameWave) {
  // A full block shows the wave: glyph row 0 of columns 0 to 7 lands on
  // rows 61, 62, 63, 62, 61, 60, 59 and 60; what falls outside rows 60..75
  // does not travel with the lettering.
  AdvanceGlyph(kBlank, kBlank);  // the very first column keeps backdrop pixels
  AdvanceGlyph(kBlank, kFullBlock);
  AdvanceGlyph(kBlank, kFullBlock);
  const int offsetOfColumn[8] = {1, 2, 3, 2, 1, 0, -1, 0};
  for (int glyph = 0; glyph < 2; ++glyph) {
    for (int column = 0; column < 8; ++column) {
      for (int half = 0; half < 2; ++half) {
        const int x = 287 + glyph * 16 + column * 2 + half;
        for (int y = 60; y <= 75; ++y) {
          const int row = y - 60 - offsetOfColumn[column];
          const int expected = row < 0 || row > 15 ? 0 : 70 - row - column;
          EXPECT_EQ(Pixel(x, y), expected)
              << "glyph " << glyph << " column " << column << " x " << x << " y " << y;
        }
      }
    }
  }
}

TEST_F(Bands, RowsOutsideTheUpperBandKeepOnlyWhatColumn319Was) {
  const auto before = FrameCopy();
  AdvanceGlyph(kBlank, kFullBlock);
  // What lands outside rows 60..75 stays in column 319, the last paint
  // there winning: row 59 from column 6 (offset -1), row 76 from column 4
  // (offset 1), row 77 from column 3 (offset 2), row 78 from column 2 (3).
  EXPECT_EQ(Pixel(319, 59), 70 - 0 - 6);
  EXPECT_EQ(Pixel(319, 76), 70 - 15 - 4);
  EXPECT_EQ(Pixel(319, 77), 70 - 15 - 3);
  EXPECT_EQ(Pixel(319, 78), 70 - 15 - 2);
  for (int y : {59, 76, 77, 78}) {
    for (int x = 0; x < 319; ++x) {
      ASSERT_EQ(Pixel(x, y), before[y * 320 + x]) << "pixel (" << x << ", " << y << ")";
    }
  }
  // Nothing outside rows 59..78 and 135..150 changes at all.
  for (int y = 0; y < kScreenHeight; ++y) {
    if ((y >= 59 && y <= 78) || (y >= 135 && y <= 150)) {
      continue;
    }
    for (int x = 0; x < kScreenWidth; ++x) {
      ASSERT_EQ(Pixel(x, y), before[y * 320 + x]) << "pixel (" << x << ", " << y << ")";
    }
  }
}

TEST_F(Bands, TheFirstColumnStepLandsOnTheBackdrop) {
  AdvanceColumn(kFullBlock, 0, 0);
  // The lower column was all set: nothing painted, so the backdrop moved in.
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(Pixel(318, 135 + row), (135 + row) % 44 + 27) << row;
  }
  // Upper band, blank: the first pass scrolled the backdrop, the second black.
  EXPECT_EQ(Pixel(317, 65), 65 % 44 + 27);
  EXPECT_EQ(Pixel(318, 65), 0);
}

TEST_F(Bands, TheBackdropLeavesTheBandsAfter320And160Steps) {
  // Glyphs that paint nothing in either band: whatever is not black is backdrop.
  auto step = [&](int n) { AdvanceColumn(kFullBlock, 0, static_cast<uint16_t>(n % 8)); };
  for (int n = 0; n < 159; ++n) {
    step(n);
  }
  EXPECT_EQ(Pixel(0, 60), 60 % 44 + 27);
  step(159);
  for (int x = 0; x < 320; ++x) {
    ASSERT_EQ(Pixel(x, 60), 0) << x;
  }
  for (int n = 160; n < 319; ++n) {
    step(n);
  }
  EXPECT_EQ(Pixel(0, 140), 140 % 44 + 27);
  step(319);
  for (int x = 0; x < 320; ++x) {
    ASSERT_EQ(Pixel(x, 140), 0) << x;
  }
}
