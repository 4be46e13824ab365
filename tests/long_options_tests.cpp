/*
 * Checks how a command-line word splits into a name and a value, and how an option's value is then
 * found in that word or in the next. The split is tested alone first, then passed on with the word
 * list and an index.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/process/long_options.h"

TEST(LongOptions, AWordSplitsOnlyAsALongOptionWithAValue) {
  struct Case {
    const char* word;
    const char* name;
    std::optional<std::string> value;
  } cases[] = {
      {"--colours=palette", "--colours", "palette"},
      {"--closing-lines=a=b.txt", "--closing-lines", "a=b.txt"},
      {"--format=", "--format", ""},
      {"--force", "--force", std::nullopt},
      {"a=b.gif", "a=b.gif", std::nullopt},
      {"-x=1", "-x=1", std::nullopt},
      {"--=x", "--=x", std::nullopt},
      {"-", "-", std::nullopt},
      {"--", "--", std::nullopt},
  };
  for (const Case& c : cases) {
    const OptionWord w = SplitOptionWord(c.word);
    EXPECT_EQ(w.name, c.name) << c.word;
    EXPECT_EQ(w.value, c.value) << c.word;
  }
}

TEST(LongOptions, AValueComesAfterTheEqualsSignOrAsTheNextWord) {
  const std::vector<std::string> args = {"--from=3", "--frames", "2", "--seconds"};
  size_t at = 0;
  EXPECT_EQ(OptionValue(SplitOptionWord(args[0]), args, at), "3");
  EXPECT_EQ(at, 0u);
  // The index starts at the option's own word; taking the next word as the value moves it there,
  // from 1 to 2, so a loop goes on past it.
  at = 1;
  EXPECT_EQ(OptionValue(SplitOptionWord(args[1]), args, at), "2");
  EXPECT_EQ(at, 2u);
  at = 3;
  EXPECT_EQ(OptionValue(SplitOptionWord(args[3]), args, at), std::nullopt);
  EXPECT_EQ(at, 3u);
}
