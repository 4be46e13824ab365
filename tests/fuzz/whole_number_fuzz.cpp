// The one form a number takes: whatever the text, a number comes back only
// for decimal digits, never above the cap, and as the digits say.

#include <limits>
#include <string_view>

#include "frontends/process/whole_number.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint64_t most = std::numeric_limits<uint64_t>::max();
  if (size > 0 && data[0] % 2 == 0) {
    most = data[0] * 1000003ULL;
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<uint64_t> value = ParseWholeNumber(text, most);
  if (value) {
    MustHold(!text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos,
             "a number comes only from decimal digits");
    MustHold(*value <= most, "never above the cap");
    const std::string digits = std::to_string(*value);
    const size_t first = text.find_first_not_of('0');
    MustHold(first == std::string_view::npos ? *value == 0 : text.substr(first) == digits,
             "the value the digits say");
  }
  return 0;
}
