/*
 * Checks how a telnet caller's character set is chosen from three things: the terminal type it
 * named, whether it refused binary, and what it answered about UTF-8. Each row of the table is one
 * caller, passed straight to ChooseCallerCharset, so the rows together fix which of the three wins
 * when they disagree.
 */
#include <gtest/gtest.h>

#include "frontends/telnet/caller_charset.h"

// The order the rows pin down: an ANSI name gives code page 437 even when UTF-8 is decoded; next
// the terminal's answer decides; without one, refused binary means code page 437; otherwise UTF-8.
// So XTERM with binary refused gets code page 437, but UTF-8 once it answers kDecodes.
TEST(CallerCharset, BoardTerminalsGetCodePage437AndEveryoneElseUtf8) {
  constexpr Utf8Answer kNone = Utf8Answer::kNone;
  struct Case {
    const char* name;
    // Letter case does not matter. ANSI may be followed by a mark or digit, but not by a letter,
    // as in ANSIBLE.
    const char* terminalType;
    bool binaryRefused;
    CallerCharset charset;
    // Rows that leave this out stand for a terminal that gave no answer.
    Utf8Answer answer = kNone;  // the terminal's word on UTF-8
  } cases[] = {
      {"ANSI", "ANSI", false, CallerCharset::kCodePage437},
      {"ansi in small letters", "ansi", false, CallerCharset::kCodePage437},
      {"ANSI-BBS", "ANSI-BBS", false, CallerCharset::kCodePage437},
      {"PCANSI", "PCANSI", false, CallerCharset::kCodePage437},
      {"SCOANSI", "scoansi", false, CallerCharset::kCodePage437},
      {"a variant after a mark", "ANSI-MONO", false, CallerCharset::kCodePage437},
      {"a variant after a dot", "ansi.sys", false, CallerCharset::kCodePage437},
      {"a variant after a digit", "ANSI80X25", false, CallerCharset::kCodePage437},
      {"xterm", "XTERM-256COLOR", false, CallerCharset::kUtf8},
      {"a terminal of today in small letters", "xterm-kitty", false, CallerCharset::kUtf8},
      {"the Linux console", "LINUX", false, CallerCharset::kUtf8},
      {"VT100", "VT100", false, CallerCharset::kUtf8},
      {"a name only beginning like ANSI", "ANSIBLE", false, CallerCharset::kUtf8},
      {"a name with ANSI inside", "XANSI", false, CallerCharset::kUtf8},
      {"no terminal type", "", false, CallerCharset::kUtf8},
      {"binary refused, no terminal type", "", true, CallerCharset::kCodePage437},
      {"binary refused by a terminal of today", "XTERM", true, CallerCharset::kCodePage437},
      // What the terminal answers decides, a refusal of binary or not.
      {"binary refused, UTF-8 decoded", "XTERM", true, CallerCharset::kUtf8, Utf8Answer::kDecodes},
      {"binary refused, no terminal type, UTF-8 decoded", "", true, CallerCharset::kUtf8,
       Utf8Answer::kDecodes},
      {"binary agreed, UTF-8 not decoded", "XTERM", false, CallerCharset::kCodePage437,
       Utf8Answer::kRefuses},
      {"binary refused, UTF-8 not decoded", "VT100", true, CallerCharset::kCodePage437,
       Utf8Answer::kRefuses},
      {"ANSI, UTF-8 decoded", "ANSI", false, CallerCharset::kCodePage437, Utf8Answer::kDecodes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseCallerCharset(c.terminalType, c.binaryRefused, c.answer), c.charset);
  }
}
