#include "frontends/telnet/caller_charset.h"

#include <algorithm>
#include <cctype>

namespace {

// The terminal types of the PC's console and its ANSI driver, which is
// what a board's terminal program is. Each stands for its variants too:
// the name, then a mark or a digit ("ANSI-MONO", "ANSI.SYS", "PCANSI-25").
constexpr std::string_view kPcTerminalTypes[] = {"ANSI", "ANSI-BBS", "PCANSI", "SCOANSI"};

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

bool IsVariantMark(char c) {
  return c == '-' || c == '.' || std::isdigit(static_cast<unsigned char>(c));
}

bool IsPcTerminalType(std::string_view type) {
  return std::any_of(
      std::begin(kPcTerminalTypes), std::end(kPcTerminalTypes), [type](std::string_view name) {
        return type.size() >= name.size() && SameLetters(type.substr(0, name.size()), name) &&
               (type.size() == name.size() || IsVariantMark(type[name.size()]));
      });
}

}  // namespace

CallerCharset ChooseCallerCharset(std::string_view terminalType, bool binaryRefused,
                                  Utf8Answer answer) {
  if (IsPcTerminalType(terminalType) || answer == Utf8Answer::kRefuses) {
    return CallerCharset::kCodePage437;
  }
  if (answer == Utf8Answer::kNone && binaryRefused) {
    return CallerCharset::kCodePage437;
  }
  return CallerCharset::kUtf8;
}
