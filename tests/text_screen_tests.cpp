/*
 * Checks the emulated text screen at three levels: bytes written by text::Teletype into a page,
 * the page drawn into dots by text::Render, and the page as a whole advert run leaves it. A page
 * holds two bytes a cell, character then attribute, row after row, and the helpers here all rest
 * on that layout. The teletype cases compare rows as strings, the render tests look at single
 * dots, and the console tests read the machine's own page.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "advert/advert.h"
#include "display/emulated/text_screen.h"
#include "machine_fixture.h"

namespace {

using Page = std::array<uint8_t, text::kPageBytes>;

Page Cleared() {
  Page page{};
  text::ClearPage(page.data());
  return page;
}

// Reads the even bytes of one row and trims the blanks at its right. On a row of blanks
// find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is the empty string.
std::string Row(const Page& page, int row) {
  std::string s;
  for (int c = 0; c < text::kColumns; ++c) {
    s += static_cast<char>(page[(row * text::kColumns + c) * 2]);
  }
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

struct TeletypeCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> rows;  // from row 0; the rest blank
  text::Cursor cursor;
};

class Teletype : public ::testing::TestWithParam<TeletypeCase> {};

TEST_P(Teletype, PutsTheBytesWhereTheBiosWould) {
  const TeletypeCase& c = GetParam();
  Page page = Cleared();
  text::Cursor cursor;
  text::Teletype(page.data(), cursor, reinterpret_cast<const uint8_t*>(c.bytes.data()),
                 c.bytes.size());
  for (int row = 0; row < text::kRows; ++row) {
    // Rows past the end of the list must be blank, so a stray character anywhere on the page fails
    // the case.
    const std::string want = row < static_cast<int>(c.rows.size()) ? c.rows[row] : "";
    EXPECT_EQ(Row(page, row), want) << "row " << row;
  }
  EXPECT_EQ(cursor.row, c.cursor.row);
  EXPECT_EQ(cursor.column, c.cursor.column);
  // The odd bytes are the attributes. Neither writing nor scrolling may change them, and that
  // includes the row a scroll brings in at the bottom.
  for (size_t i = 1; i < page.size(); i += 2) {
    ASSERT_EQ(page[i], text::kLightGreyOnBlack) << i;
  }
}

std::string Lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += "line " + std::to_string(i) + "\r\n";
  }
  return s;
}

std::vector<std::string> Numbered(int from, int to) {
  std::vector<std::string> rows;
  for (int i = from; i < to; ++i) {
    rows.push_back("line " + std::to_string(i));
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Teletype,
    ::testing::Values(
        TeletypeCase{"two_lines", "ab\r\ncd\r\n", {"ab", "cd"}, {2, 0}},
        TeletypeCase{"lf_keeps_the_column", "ab\ncd", {"ab", "  cd"}, {1, 4}},
        TeletypeCase{"cr_overwrites", "abc\rX", {"Xbc"}, {0, 1}},
        TeletypeCase{"bs_stops_at_the_first_column", "\b\bab\bX", {"aX"}, {0, 2}},
        TeletypeCase{"bell_shows_nothing", "a\ab", {"ab"}, {0, 2}},
        TeletypeCase{"wraps_after_80", std::string(81, 'x'), {std::string(80, 'x'), "x"}, {1, 1}},
        TeletypeCase{"scrolls_at_the_bottom", Lines(26), Numbered(2, 26), {24, 0}},
        TeletypeCase{"upper_bytes_are_stored", "\xAD\xB4\xEE", {"\xAD\xB4\xEE"}, {0, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds a cleared page, the built-in font and the picture that Render fills. Tests put cells on
// the page, render, and then read dots back by their position.
class TextRender : public ::testing::Test {
 protected:
  TextRender() : page(Cleared()), font(PcRom::Builtin()) {}
  void Put(int row, int column, uint8_t character, uint8_t attribute) {
    page[(row * text::kColumns + column) * 2] = character;
    page[(row * text::kColumns + column) * 2 + 1] = attribute;
  }
  uint8_t Dot(int x, int y) const { return picture[y * text::kDotsWide + x]; }
  void Render(text::Cursor cursor, uint64_t frame) {
    text::Render(page.data(), font.font, cursor, frame, picture.data());
  }
  // The top bit of a glyph byte is its leftmost dot: x = 0 tests 80h, x = 7 tests 01h. Here x must
  // stay within 0 to 7, as the ninth column has no bit in the font.
  bool GlyphBit(uint8_t character, int line, int x) const {
    return font.font[character * kGlyphHeight + line] & (0x80 >> x);
  }

  Page page;
  PcRom font;
  // Starts as EEh, a value no test expects, so a dot that Render fails to write shows up.
  std::vector<uint8_t> picture = std::vector<uint8_t>(text::kPictureSize, 0xEE);
  static constexpr uint8_t kGrey = 0x07;
  static constexpr uint8_t kBlack = 0x00;
  // The last cell of the page. A cursor drawn there, as at frame 15, touches none of the dots the
  // tests look at.
  static constexpr text::Cursor kCursorAway{24, 79};
};

TEST_F(TextRender, GlyphsInNineDotCellsWithTheNinthColumnOnlyForLineDrawing) {
  Put(3, 5, 'A', 0x07);
  Put(3, 6, 0xC4, 0x07);  // a horizontal line: it must join its neighbour
  Put(3, 7, 0xB3, 0x07);  // a vertical line, outside C0h-DFh
  Render(kCursorAway, 0);
  for (int character = 0; character < 3; ++character) {
    const uint8_t ch = character == 0 ? 'A' : character == 1 ? 0xC4 : 0xB3;
    const int left = (5 + character) * 9;
    for (int line = 0; line < 16; ++line) {
      for (int x = 0; x < 8; ++x) {
        ASSERT_EQ(Dot(left + x, 3 * 16 + line), GlyphBit(ch, line, x) ? kGrey : kBlack)
            << int(ch) << " line " << line << " x " << x;
      }
      // Only C4h may fill the ninth column, by repeating the eighth. B3h is a line drawing
      // character too, but lies outside the range, so its ninth column stays background.
      const bool ninth = ch == 0xC4 && GlyphBit(ch, line, 7);
      ASSERT_EQ(Dot(left + 8, 3 * 16 + line), ninth ? kGrey : kBlack) << int(ch) << " " << line;
    }
  }
  // All the dots outside the three cells must have been written as black, not merely left alone.
  for (size_t i = 0; i < text::kPictureSize; ++i) {
    const int x = static_cast<int>(i % text::kDotsWide);
    const int y = static_cast<int>(i / text::kDotsWide);
    if (y / 16 != 3 || x / 9 < 5 || x / 9 > 7) {
      ASSERT_EQ(picture[i], kBlack) << x << "," << y;
    }
  }
}

TEST_F(TextRender, ColorsGoThroughTheAttributeControllerToTheDac) {
  Put(0, 0, 0xDB, 0x1E);  // a full block, yellow on blue
  Render(kCursorAway, 0);
  EXPECT_EQ(Dot(0, 8), 0x3E);
  EXPECT_EQ(Dot(8, 8), 0x3E);  // C0h-DFh: the ninth column repeats
  // A space has no glyph dots, so any dot of the cell shows the background, here colour 6 from the
  // attribute's high digit.
  Put(0, 0, ' ', 0x6F);        // brown background: DAC entry 14h
  Render(kCursorAway, 0);
  EXPECT_EQ(Dot(4, 4), 0x14);
  const PaletteSnapshot palette = text::Mode03DefaultPalette();
  EXPECT_EQ(palette.entry[0x14].red, 42);
  EXPECT_EQ(palette.entry[0x14].green, 21);
  EXPECT_EQ(palette.entry[0x14].blue, 0);
  EXPECT_EQ(palette.entry[0x07].red, 42);
  EXPECT_EQ(palette.entry[0x3F].blue, 63);
  EXPECT_EQ(palette.entry[0x40].red, 0);
}

TEST_F(TextRender, TheCursorIsAnUnderlineThatBlinksEverySixteenFrames) {
  const text::Cursor at{2, 0};
  for (uint64_t frame : {0u, 7u, 16u, 23u}) {
    Render(at, frame);
    EXPECT_EQ(Dot(4, 2 * 16 + 13), kBlack) << frame;
  }
  for (uint64_t frame : {8u, 15u, 24u}) {
    Render(at, frame);
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(Dot(x, 2 * 16 + 13), kGrey) << frame << " " << x;
      EXPECT_EQ(Dot(x, 2 * 16 + 14), kGrey) << frame << " " << x;
    }
    EXPECT_EQ(Dot(4, 2 * 16 + 12), kBlack);
    EXPECT_EQ(Dot(4, 2 * 16 + 15), kBlack);
  }
}

TEST_F(TextRender, BlinkingCharactersShowForSixteenFramesOfThirtyTwo) {
  // Bit 7 of 87h means blink, not a bright background: the low digit still gives grey, and the
  // hidden phase shows black.
  Put(0, 0, 0xDB, 0x87);
  Render(kCursorAway, 15);
  EXPECT_EQ(Dot(3, 3), kGrey);
  Render(kCursorAway, 16);
  EXPECT_EQ(Dot(3, 3), kBlack);
}

class ConsoleOutput : public MachineTest {};

TEST_F(ConsoleOutput, TheClosingLinesStandAtTheTopOfTheTextScreen) {
  pc.SetConsoleShowsStandardOutput(true);
  // The key has to go in first, since the test gets no control back until RunAdvert is over.
  pc.PressAndRelease(0x39);
  RunAdvert();
  Page page;
  std::copy(pc.TextPage(), pc.TextPage() + page.size(), page.begin());
  EXPECT_EQ(Row(page, 0), "The Talvenmoor: +99-42-555017");
  // The literal is split after \xEE because a hex escape takes in every hex digit that follows,
  // and the D would become part of it.
  EXPECT_EQ(Row(page, 1),
            "BTW:'Th\xADz cR/\xB4p wA$ TRaD\xEE"
            "D bY VARGUL!'");
  EXPECT_EQ(Row(page, 2), "");
  EXPECT_EQ(pc.Cursor().row, 2);
  EXPECT_EQ(pc.Cursor().column, 0);
  EXPECT_EQ(pc.Dac().Palette().entry[7].green, 42);
  EXPECT_FALSE(standardOutput.empty());  // and the sink has them too
}

TEST_F(ConsoleOutput, RedirectedOutputLeavesTheTextScreenEmpty) {
  pc.PressAndRelease(0x39);
  RunAdvert();
  EXPECT_EQ(Row(Cleared(), 0), "");
  // Steps over the attributes and checks just the characters.
  for (size_t i = 0; i < text::kPageBytes; i += 2) {
    ASSERT_EQ(pc.TextPage()[i], ' ') << i;
  }
}

}  // namespace
