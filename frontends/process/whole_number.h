// A whole number as a person gives one, on a command line, in a page's
// address or in the environment: decimal digits only. No sign, no blanks,
// no other base, no exponent; the one form every program here takes.

#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

// Nothing when `text` is not that form, or is above `most`.
std::optional<uint64_t> ParseWholeNumber(std::string_view text,
                                         uint64_t most = std::numeric_limits<uint64_t>::max());
