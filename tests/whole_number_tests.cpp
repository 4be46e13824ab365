/*
 * Checks ParseWholeNumber against a table of texts, each with an upper limit and the value or
 * refusal expected.
 */
#include <gtest/gtest.h>

#include "frontends/process/whole_number.h"

TEST(WholeNumber, OnlyDecimalDigitsUpToTheMostAllowed) {
  struct Case {
    const char* text;
    uint64_t most;
    // Empty means refused. The limit itself passes, and 18446744073709551616, which would wrap to
    // 0 in 64 bits, must not slip under it.
    std::optional<uint64_t> value;
  } cases[] = {
      {"0", 10, 0},
      {"007", 10, 7},
      {"10", 10, 10},
      {"11", 10, std::nullopt},
      {"18446744073709551615", UINT64_MAX, UINT64_MAX},
      {"18446744073709551616", UINT64_MAX, std::nullopt},
      {"99999999999999999999", UINT64_MAX, std::nullopt},
      {"", 10, std::nullopt},
      {"+1", 10, std::nullopt},
      {"-1", 10, std::nullopt},
      {" 1", 10, std::nullopt},
      {"1 ", 10, std::nullopt},
      {"0x1", 10, std::nullopt},
      {"1e1", 100, std::nullopt},
      {"1.0", 10, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseWholeNumber(c.text, c.most), c.value) << "'" << c.text << "'";
  }
}
