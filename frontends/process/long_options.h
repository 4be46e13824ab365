// A command line's long options as every program here takes them, in
// either of the forms GNU programs take: "--name value" and "--name=value".
// Each program's own parser names its options; how a word splits, and
// where an option's value comes from, is here, once.

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct OptionWord {
  std::string name;                  // the word, or what comes before '=' in it
  std::optional<std::string> value;  // what comes after '=' in "--name=value"
};

// Splits "--name=value"; any other word (a file name, "-", a short option,
// "--name" alone) is its name with no value.
OptionWord SplitOptionWord(std::string_view word);

// The value of the option `word`, which is args[at]: what came after its
// '=', else the next word (and `at` moves on to it); nothing when the
// command line ends first.
std::optional<std::string> OptionValue(const OptionWord& word, const std::vector<std::string>& args,
                                       size_t& at);
