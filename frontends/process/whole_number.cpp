/*
 * Folds digits into a 64-bit value from the left, stopping at the first bad character or excess.
 */
#include "frontends/process/whole_number.h"

std::optional<uint64_t> ParseWholeNumber(std::string_view text, uint64_t most) {
  constexpr uint64_t kBase = 10;
  if (text.empty()) {
    return std::nullopt;
  }
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    const auto digit = static_cast<uint64_t>(c - '0');
    // With `most` 255 and value 25, a 5 passes (250 / 10 = 25) and a 6 fails (249 / 10 = 24).
    if (value > (most - digit) / kBase) {
      return std::nullopt;  // above `most`, and never past 64 bits
    }
    value = value * kBase + digit;
  }
  return value;
}
