#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontends/cells/terminal_colors.h"
#include "frontends/cells/terminal_link.h"
#include "frontends/cells/terminal_questions.h"
#include "frontends/keys/terminal_input.h"

namespace {

// The device attributes as a terminal answers them.
constexpr std::string_view kAttributes = "\033[?63;1;2c";

// A terminal that answers the palette's questions with `answers`, all at
// once, but the device attributes in them only once asked; what they
// leave out it never answers. It keeps how many bytes it was asked.
class AnsweringTerminal final : public TerminalLink {
 public:
  explicit AnsweringTerminal(std::string answers) {
    const size_t attributes = answers.find(kAttributes);
    if (attributes != std::string::npos) {
      heldBack_ = answers.substr(attributes);
      answers.erase(attributes);
    }
    answers_ = std::move(answers);
  }

  Result<size_t> WriteSome(const char*, size_t count) override { return count; }
  bool WaitForRoom(int) override { return true; }
  void WriteWhole(const char* bytes, size_t count) override {
    asked_ += count;
    if (std::string_view(bytes, count).ends_with("\033[c")) {
      answers_ += heldBack_;
      heldBack_.clear();
    }
  }
  size_t Asked() const { return asked_; }
  bool WaitForInput(int) override { return !answers_.empty(); }
  Result<size_t> ReadSome(uint8_t* bytes, size_t capacity) override {
    const size_t n = answers_.copy(reinterpret_cast<char*>(bytes), capacity);
    answers_.erase(0, n);
    return n;
  }
  void Size(int& columns, int& rows) override { columns = rows = 0; }
  void CellPixels(int& width, int& height) override { width = height = 0; }
  bool TakeResized() override { return false; }
  bool TakeResumed() override { return false; }
  void AnswerDue(bool) override {}
  void PaletteWillChange(const std::string&) override {}
  void Leave() override {}
  void ClosingLines(const uint8_t*, size_t) override {}

 private:
  std::string answers_;
  std::string heldBack_;
  size_t asked_ = 0;
};

// Every palette entry told, as a terminal names its colours.
std::string EveryEntryTold() {
  std::string told;
  for (int e = 0; e < kPaletteEntries; ++e) {
    told += "\033]4;" + std::to_string(e) + ";rgb:" + std::to_string(e % 10) + "0/00/00\033\\";
  }
  return told;
}

}  // namespace

// mlterm takes its background from entry 7 and its foreground from entry 0
// whenever they are set: the default colours it told go back after the
// entries, as it told them; one a terminal did not tell, or told too long
// to keep, is left as it is.
TEST(TerminalColorsBack, TheDefaultColorsGoBackAfterThePalette) {
  struct Case {
    const char* name;
    std::string defaultsTold;
    std::string afterTheEntries;
  } cases[] = {
      {"both told, as mlterm tells them",
       "\033]10;rgb:0000/0000/0000\033\\\033]11;rgb:ffff/ffff/ffff\033\\",
       "\033]10;rgb:0000/0000/0000\033\\\033]11;rgb:ffff/ffff/ffff\033\\"},
      {"ended with BEL, the background first",
       "\033]11;rgb:1111/1111/1111\a\033]10;rgb:dcdc/dcdc/cccc\a",
       "\033]10;rgb:dcdc/dcdc/cccc\033\\\033]11;rgb:1111/1111/1111\033\\"},
      {"none told, as rxvt-unicode", "", ""},
      {"only the background", "\033]11;rgb:ffff/ffff/ffff\033\\",
       "\033]11;rgb:ffff/ffff/ffff\033\\"},
      {"a background named too long to keep",
       "\033]11;" + std::string(kLongestPaletteEntry, 'f') + "\033\\", ""},
      {"the cursor's colour, which is not set back", "\033]12;rgb:0000/0000/0000\033\\", ""},
  };
  for (const Case& c : cases) {
    AnsweringTerminal terminal(EveryEntryTold() + c.defaultsTold + std::string(kAttributes));
    TerminalInput input;
    std::string keys;
    const PaletteBack told = AskPalette(terminal, input, 1000, keys);
    EXPECT_TRUE(told.whole) << c.name;
    const std::string& back = told.bytes;
    const size_t lastEntry = back.rfind("\033]4;255;rgb:50/00/00\033\\");
    ASSERT_NE(lastEntry, std::string::npos) << c.name << ": the last entry is not set back";
    EXPECT_EQ(back.substr(lastEntry + std::strlen("\033]4;255;rgb:50/00/00\033\\")),
              c.afterTheEntries)
        << c.name;
    EXPECT_EQ(keys, "") << c.name;
  }
}

// The palette goes back whole only where every answer came in time, the
// device attributes last: a line too slow for that gets no palette
// pictures. The questions go no more than a kilobyte ahead of the
// answers, so that a line that carries them too slowly is not left the
// rest of them to carry.
TEST(TerminalColorsBack, ThePaletteIsWholeOnlyWhereEveryAnswerCameInTime) {
  const std::string attributes(kAttributes);
  const std::string firstHalf = EveryEntryTold().substr(0, EveryEntryTold().size() / 2);
  constexpr size_t kEveryQuestion = 2400;  // and more: 2,467 bytes
  struct Case {
    const char* name;
    std::string answers;
    bool whole;
    bool resets;  // the back ends the entries with OSC 104
    size_t mostAsked;
  } cases[] = {
      {"every entry, then the attributes", EveryEntryTold() + attributes, true, false, 4096},
      {"every entry, the attributes not come", EveryEntryTold(), false, false, 4096},
      {"half the entries, then nothing", firstHalf, false, true, kEveryQuestion - 1},
      {"no entry told, the attributes not asked", attributes, false, true, 1024},
      {"nothing at all", "", false, true, 1024},
  };
  for (const Case& c : cases) {
    AnsweringTerminal terminal(c.answers);
    TerminalInput input;
    std::string keys;
    // What never comes is waited for only a little.
    const PaletteBack back = AskPalette(terminal, input, 20, keys);
    EXPECT_EQ(back.whole, c.whole) << c.name;
    EXPECT_EQ(back.bytes.find("\033]104") != std::string::npos, c.resets) << c.name;
    EXPECT_LE(terminal.Asked(), c.mostAsked) << c.name;
    if (c.whole) {
      EXPECT_GE(terminal.Asked(), kEveryQuestion) << c.name << ": not every question asked";
    }
  }
}

// The entries go back as briefly as is exact: X11's 16 bits a component
// in 8 where they repeat, and in one sequence for a terminal that takes
// many so.
TEST(TerminalColorsBack, TheEntriesGoBackAsBrieflyAsIsExact) {
  struct Case {
    const char* name;
    const char* told;  // entry 5's colour
    bool oneSequence;
    const char* back;  // as entry 5 goes back
  } cases[] = {
      {"16 bits that repeat", "rgb:2525/6565/d3d3", false, "\033]4;5;rgb:25/65/d3\033\\"},
      {"16 bits that do not", "rgb:2526/6565/d3d3", false, "\033]4;5;rgb:2526/6565/d3d3\033\\"},
      {"8 bits already", "rgb:25/65/d3", false, "\033]4;5;rgb:25/65/d3\033\\"},
      {"a name of another form", "#2565d3", false, "\033]4;5;#2565d3\033\\"},
      {"not hexadecimal", "rgb:zzzz/6565/d3d3", false, "\033]4;5;rgb:zzzz/6565/d3d3\033\\"},
      {"in one sequence", "rgb:2525/6565/d3d3", true, "\033]4;5;rgb:25/65/d3;6;rgb:00/00/00\033\\"},
  };
  for (const Case& c : cases) {
    AnsweringTerminal terminal(std::string("\033]4;5;") + c.told +
                               "\033\\\033]4;6;rgb:0000/0000/0000\a" + std::string(kAttributes));
    TerminalInput input;
    std::string keys;
    // Entries 0 to 4 are never told: the rest of the questions never go.
    const PaletteBack back = AskPalette(terminal, input, 20, keys, c.oneSequence);
    const std::string entries = back.bytes.substr(0, back.bytes.find("\033]104"));
    const std::string expected =
        c.oneSequence ? c.back : std::string(c.back) + "\033]4;6;rgb:00/00/00\033\\";
    EXPECT_EQ(entries, expected) << c.name;
  }
}

TEST(TerminalColors, TheCubeAndTheGreyRampAsEveryTerminalHasThem) {
  struct Case {
    const char* name;
    uint8_t entry;
    uint32_t rgb;
  } cases[] = {
      {"the cube's black", 16, 0x000000},
      {"its first blue", 17, 0x00005F},
      {"its red", 196, 0xFF0000},
      {"its white", 231, 0xFFFFFF},
      {"a mix", 97, 0x875FAF},
      {"the darkest grey", 232, 0x080808},
      {"the lightest grey", 255, 0xEEEEEE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CubeColor(c.entry), c.rgb) << c.name;
    EXPECT_EQ(NearestCubeColor(c.rgb), c.entry) << c.name << ": a colour of the 256 is itself";
  }
}

TEST(TerminalColors, TheNearestOfThe256) {
  struct Case {
    const char* name;
    uint32_t rgb;
    uint8_t entry;
  } cases[] = {
      {"black", 0x000000, 16},
      {"a dark grey goes to the ramp, not the cube", 0x303030, 236},
      {"a grey between two of the ramp", 0x7A7A7A, 243},
      {"a red nearest the cube's first red", 0x4E0000, 52},
      {"a darker red nearer a grey than the cube's red or black", 0x300000, 233},
      {"the advert's ramp: red and blue", 0x8000FF, 93},
      {"a colour near the top", 0xFEFEFE, 231},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestCubeColor(c.rgb), c.entry) << c.name;
  }
}

TEST(TerminalColors, TheNearestOfThe16) {
  struct Case {
    const char* name;
    uint32_t rgb;
    uint8_t color;
  } cases[] = {
      {"black", 0x000000, 0},     {"a very dark blue", 0x000010, 0},
      {"blue", 0x0000C0, 4},      {"bright blue", 0x4040FF, 12},
      {"magenta", 0x9000A0, 5},   {"bright magenta", 0xFF60FF, 13},
      {"white", 0xFFFFFF, 15},    {"grey", 0xA0A0A0, 7},
      {"dark grey", 0x505050, 8}, {"the PC's brown", 0xAA5500, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestBasicColor(c.rgb), c.color) << c.name;
    EXPECT_EQ(NearestBasicColor(BasicColor(c.color)), c.color) << c.name;
  }
}
