#include <gtest/gtest.h>

#include "frontends/cells/terminal_colors.h"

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
