/*
 * Feeds ShownText a table of byte strings: printable ASCII must come back unchanged, a backslash
 * doubled, and other bytes as \x with two lowercase hex digits.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontends/process/shown_text.h"

TEST(ShownText, KeepsPrintableAsciiAndWritesEveryOtherByteInHex) {
  struct Case {
    const char* name;
    // A std::string, because the NUL case needs its explicit length of 3.
    std::string given;
    const char* shown;
  } cases[] = {
      {"plain text", "out/a b.raw", "out/a b.raw"},
      {"nothing", "", ""},
      {"an escape sequence", "\x1b[2J\x1b]0;x\x07", "\\x1b[2J\\x1b]0;x\\x07"},
      {"a line end and a tab", "a\nb\tc", "a\\x0ab\\x09c"},
      {"a NUL byte", std::string("a\0b", 3), "a\\x00b"},
      {"DEL", "\x7f", "\\x7f"},
      {"the 8-bit CSI",
       "\x9b"
       "31m",
       "\\x9b31m"},
      {"UTF-8", "\xc3\xa9", "\\xc3\\xa9"},
      {"a backslash, doubled so no escape is ambiguous", "a\\x1b", "a\\\\x1b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownText(c.given), c.shown) << c.name;
  }
}
