#include "frontends/process/shown_text.h"

namespace {

// Printable ASCII, the space included: every terminal shows these as they
// are, in every encoding a locale may name.
constexpr char kFirstPrintable = 0x20;
constexpr char kLastPrintable = 0x7e;

}  // namespace

std::string ShownText(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    if (c == '\\') {
      shown += "\\\\";
    } else if (c >= kFirstPrintable && c <= kLastPrintable) {
      shown += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      shown += "\\x";
      shown += kHexDigits[byte >> 4];
      shown += kHexDigits[byte & 0xf];
    }
  }
  return shown;
}
