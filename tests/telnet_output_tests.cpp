/*
 * Checks how AppendTelnetData escapes data: byte 255 is doubled in both modes, and outside binary
 * a CR without an LF after it gets a NUL.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontends/telnet/telnet_output.h"

using namespace std::string_literals;

TEST(TelnetOutput, IacIsDoubledAndABareCarriageReturnIsCrNul) {
  struct Case {
    const char* name;
    // The s suffix keeps NUL bytes in the string, and literals are split where a following b would
    // be read as part of the hex escape.
    std::string data;
    bool binary;
    std::string sent;
  } cases[] = {
      {"plain text", "abc", false, "abc"},
      {"nothing", "", false, ""},
      {"IAC",
       "a\xff"s
       "b",
       false,
       "a\xff\xff"s
       "b"},
      {"IAC in binary", "\xff"s, true, "\xff\xff"s},
      {"IAC IAC", "\xff\xff"s, false, "\xff\xff\xff\xff"s},
      {"CR LF stays", "a\r\nb", false, "a\r\nb"},
      {"a bare CR", "a\rb", false, "a\r\0b"s},
      {"CR at the end", "a\r", false, "a\r\0"s},
      {"CR CR LF", "\r\r\n", false, "\r\0\r\n"s},
      {"CR then IAC", "\r\xff"s, false, "\r\0\xff\xff"s},
      {"a bare CR in binary", "a\rb", true, "a\rb"},
      {"CR at the end in binary", "\r", true, "\r"},
      {"LF alone", "a\nb", false, "a\nb"},
      {"NUL", "\0"s, false, "\0"s},
      {"the escape sequences of a picture", "\x1b[38;5;196m\xe2\x96\x80", false,
       "\x1b[38;5;196m\xe2\x96\x80"},
      {"the upper half block in code page 437", "\xdf\xdf", false, "\xdf\xdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with text in place, so a call that overwrote instead of appending would fail.
    std::string out = "before";
    AppendTelnetData(c.data, c.binary, out);
    EXPECT_EQ(out, "before" + c.sent);
  }
}
