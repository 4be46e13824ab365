/*
 * Splits option words at their first '=' and finds each value, moving the caller's index only when
 * the value is a separate word.
 */
#include "frontends/process/long_options.h"

OptionWord SplitOptionWord(std::string_view word) {
  const size_t equals = word.find('=');
  // An '=' at 2 means "--=x", which has no name, so it stays whole.
  if (!word.starts_with("--") || equals == std::string_view::npos || equals == 2) {
    return {std::string(word), std::nullopt};
  }
  // "--a=b=c" gives the value "b=c", and "--a=" an empty value that still counts as given.
  return {std::string(word.substr(0, equals)), std::string(word.substr(equals + 1))};
}

std::optional<std::string> OptionValue(const OptionWord& word, const std::vector<std::string>& args,
                                       size_t& at) {
  if (word.value) {
    return word.value;
  }
  if (at + 1 >= args.size()) {
    return std::nullopt;
  }
  return args[++at];
}
