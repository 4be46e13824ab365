/*
 * Checks the text of a progress line: the share done as a bar, a percentage and the two counts,
 * and that the line keeps its layout when the counts are extreme or contradict each other.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "frontends/record/progress_bar.h"

namespace {

constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();

// A bar `filled` of 40, and what follows it.
std::string Bar(size_t filled, const char* after) {
  std::string line = "[";
  line.append(filled, '#');
  line.append(40 - filled, ' ');
  line.append(after);
  return line;
}

}  // namespace

TEST(ProgressLine, ShowsTheShareDone) {
  // The bar has 40 places, so 50 of 200 fills 10 of them. With a total of 0 there is no share to
  // show, and only the count is left.
  EXPECT_EQ(ProgressLine(0, 200), Bar(0, "]   0% 0/200 retraces"));
  EXPECT_EQ(ProgressLine(50, 200), Bar(10, "]  25% 50/200 retraces"));
  EXPECT_EQ(ProgressLine(200, 200), Bar(40, "] 100% 200/200 retraces"));
  EXPECT_EQ(ProgressLine(12, 0), "12 retraces");
}

TEST(ProgressLine, NeverOutgrowsItsWidthOrAHundredPercent) {
  struct Case {
    const char* name;
    uint64_t done, total;
  } cases[] = {
      {"more done than expected", 40933, 197},
      {"all of the largest count", kMost, kMost},
      {"the largest count, one short", kMost - 1, kMost},
      {"the largest count of one", kMost, 1},
  };
  const size_t fullWidth = ProgressLine(200, 200).size();
  for (const Case& c : cases) {
    const std::string line = ProgressLine(c.done, c.total);
    // The largest 64-bit count has 20 digits, hence room for two such counts.
    EXPECT_LE(line.size(), fullWidth + 2 * 20) << c.name << ": " << line;
    EXPECT_EQ(line.find('#', 41), std::string::npos) << c.name << ": " << line;
    EXPECT_EQ(line.find("] ", 41), 41u) << c.name << ": " << line;
    // The closing bracket stands at 41 and a space at 42, so the percentage fills the three
    // columns from 43; stoi skips its padding.
    const int percent = std::stoi(line.substr(43, 3));
    EXPECT_LE(percent, 100) << c.name << ": " << line;
  }
}
