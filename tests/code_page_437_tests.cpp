/*
 * Checks how code page 437 bytes become Unicode code points and UTF-8: sample bytes against their
 * characters, the upper half for repeats, and a whole buffer through the encoder.
 */
#include <gtest/gtest.h>

#include <set>

#include "display/emulated/code_page_437.h"

TEST(CodePage437, EachByteShowsAsItsCharacter) {
  struct Case {
    uint8_t byte;
    char32_t unicode;
  } cases[] = {
      {0x0D, U'\r'}, {0x0A, U'\n'}, {'A', U'A'},  {0x7F, 0x7F},   {0x80, U'Ç'}, {0x9E, U'₧'},
      {0xAD, U'¡'},  {0xB4, U'┤'},  {0xEE, U'ε'}, {0xC4, U'─'},   {0xDB, U'█'}, {0xE1, U'ß'},
      {0xE6, U'µ'},  {0xF9, U'∙'},  {0xFE, U'■'}, {0xFF, 0x00A0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<uint32_t>(CodePage437ToUnicode(c.byte)), static_cast<uint32_t>(c.unicode))
        << "byte " << std::hex << int{c.byte};
  }
}

TEST(CodePage437, TheUpperHalfIsOneCharacterEachAndNoneOfThemAscii) {
  std::set<char32_t> seen;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const char32_t c = CodePage437ToUnicode(static_cast<uint8_t>(byte));
    // Byte 0xFF gives 0xA0, the lowest value allowed here, so the bound also shuts out the control
    // codes 0x80 to 0x9F.
    EXPECT_GE(static_cast<uint32_t>(c), 0xA0u) << "byte " << std::hex << byte;
    EXPECT_TRUE(seen.insert(c).second) << "byte " << std::hex << byte << " repeats a character";
  }
}

TEST(CodePage437, AsUtf8EachByteIsItsCharacterEncoded) {
  const uint8_t bytes[] = {'T', 'h', 0xAD, 0x0D, 0x0A, 0xB4, 0xEE, 0xDB, 0x00};
  // The final '\0' is appended separately because a zero inside the literal would end the
  // std::string there.
  EXPECT_EQ(CodePage437ToUtf8(bytes, sizeof bytes),
            std::string("Th\u00A1\r\n\u2524\u03B5\u2588") + '\0');
  EXPECT_EQ(CodePage437ToUtf8(bytes, 0), "");
}
