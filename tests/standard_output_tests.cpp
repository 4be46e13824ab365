/*
 * Converts code page 437 bytes with CodePage437ForTerminal under a named locale and compares the
 * text: the matching characters in UTF-8 under C.UTF-8, a question mark for each under C.
 */
#include <gtest/gtest.h>

#include <string>

#include "display/emulated/standard_output.h"

namespace {

// The literal is split after \xEE because a hex escape takes in all hex digits that follow, and
// the D would join it.
const std::string kQuip =
    "BTW:'Th\xADz cR/\xB4p wA$ TRaD\xEE"
    "D bY VARGUL!'\r\n";

std::string ForTerminal(const std::string& bytes, const char* localeName) {
  const locale_t locale = newlocale(LC_CTYPE_MASK, localeName, static_cast<locale_t>(nullptr));
  EXPECT_NE(locale, static_cast<locale_t>(nullptr)) << localeName << " is not installed";
  const std::string text =
      CodePage437ForTerminal(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), locale);
  freelocale(locale);
  return text;
}

}  // namespace

TEST(StandardOutput, ATerminalSeesThePcsCharactersInItsOwnEncoding) {
  struct Case {
    const char* locale;
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"C.UTF-8", kQuip, "BTW:'Th¡z cR/┤p wA$ TRaDεD bY VARGUL!'\r\n"},
      {"C.UTF-8", "\x80\xB0\xFE", "Ç░■"},
      {"C.UTF-8", "plain text\r\n", "plain text\r\n"},
      // An encoding with no such characters shows that something is there.
      {"C", kQuip, "BTW:'Th?z cR/?p wA$ TRaD?D bY VARGUL!'\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ForTerminal(c.bytes, c.locale), c.shown) << c.locale;
  }
}
