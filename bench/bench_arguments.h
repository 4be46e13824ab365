// What every bench program does with its command line before it measures
// anything: --help prints what it measures and how to read its figures, and
// a bad argument is one line on standard error and exit code 2, never a run
// on nonsense.

#pragma once

#include <cstdio>
#include <optional>
#include <string_view>

namespace bench {

constexpr int kBadArguments = 2;

// Says why the command line is refused, in one line; the exit code.
inline int Refuse(const char* program, const char* why, std::string_view word = {}) {
  std::fprintf(stderr, "%s: %s%s%.*s (--help tells all)\n", program, why, word.empty() ? "" : " ",
               static_cast<int>(word.size()), word.data());
  return kBadArguments;
}

// Whether the command line asks for --help (or -h), `help` then printed.
inline bool AnswerHelp(int argc, char** argv, const char* help) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--help" || word == "-h") {
      std::fputs(help, stdout);
      return true;
    }
  }
  return false;
}

// The exit code to end with at once, or nothing to go on: --help (or -h)
// prints `help`; any other word starting with '-', or more than
// `mostOperands` words, is refused. What the operands mean is the
// program's to check.
inline std::optional<int> AnswerHelpOrRefuse(int argc, char** argv, const char* program,
                                             const char* help, int mostOperands) {
  if (AnswerHelp(argc, argv, help)) {
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word.size() > 1 && word[0] == '-') {
      return Refuse(program, "unknown option", word);
    }
  }
  if (argc - 1 > mostOperands) {
    return Refuse(program, "too many arguments");
  }
  return std::nullopt;
}

}  // namespace bench
