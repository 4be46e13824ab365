#include "frontends/process/option_table.h"

#include <getopt.h>

#include <cstdio>

#include "frontends/process/shown_text.h"

namespace {

// getopt_long hands back the `val` of the long option it matched; each
// spelling's is its place among them, above every letter.
constexpr int kFirstSpelling = 0x100;

// What getopt_long returns for an operand when asked for them in order.
constexpr int kOperandFound = 1;

// '-': operands in order, as they come, which also keeps POSIXLY_CORRECT
// from changing what a command line means; ':': a missing value told
// apart from an unknown option. The letters follow.
constexpr std::string_view kGetoptFlags = "-:";

// The usage's help column: two spaces, the option and its value in 17,
// and two spaces more. A longer one has its help start on the next line.
constexpr std::string_view kIndent = "  ";
constexpr size_t kHelpColumn = 21;
constexpr size_t kLeastGap = 2;

struct Spelling {
  std::string name;  // without the dashes
  const Option* option;
};

std::vector<const Option*> OptionsOf(const OptionTable& table) {
  std::vector<const Option*> all;
  for (const OptionSection& section : table.sections) {
    for (const Option& option : section.options) {
      all.push_back(&option);
    }
  }
  return all;
}

std::vector<Spelling> SpellingsOf(const std::vector<const Option*>& options) {
  std::vector<Spelling> spellings;
  for (const Option* option : options) {
    spellings.push_back({std::string(option->name), option});
    if (!option->alias.empty()) {
      spellings.push_back({std::string(option->alias), option});
    }
  }
  return spellings;
}

// The spelling getopt_long found: a long option's by its `val`, or the
// option of a letter; nothing for an unknown letter.
const Spelling* SpellingOf(const std::vector<Spelling>& spellings, int found) {
  if (found >= kFirstSpelling) {
    return &spellings[static_cast<size_t>(found - kFirstSpelling)];
  }
  for (const Spelling& spelling : spellings) {
    if (spelling.option->letter == found && spelling.option->letter != 0) {
      return &spelling;
    }
  }
  return nullptr;
}

// The long option a word names: what comes after "--" and before any '='.
std::string_view LongName(std::string_view word) {
  const size_t equals = word.find('=');
  return word.substr(2, equals == std::string_view::npos ? equals : equals - 2);
}

std::string UnknownLong(std::string_view word) {
  const std::string_view name = LongName(word);
  return "unknown option '" +
         ShownText(std::string(name.empty() ? word : word.substr(0, 2 + name.size()))) + "'";
}

std::optional<std::string> ValueFound() {
  return optarg ? std::optional<std::string>(optarg) : std::nullopt;
}

// The words as getopt_long takes them: a program's name first, then a
// copy of each argument, so that nothing it does reaches the caller's.
struct Argv {
  std::vector<std::string> words;
  std::vector<char*> pointers;

  explicit Argv(const std::vector<std::string>& args) : words(args) {
    words.insert(words.begin(), "program");
    for (std::string& word : words) {
      pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
  }
  int Count() const { return static_cast<int>(words.size()); }
};

}  // namespace

Result<CommandLine> ParseCommandLine(const OptionTable& table,
                                     const std::vector<std::string>& args) {
  const std::vector<const Option*> options = OptionsOf(table);
  const std::vector<Spelling> spellings = SpellingsOf(options);
  std::vector<option> longOptions;
  for (size_t i = 0; i < spellings.size(); ++i) {
    const int hasArg = spellings[i].option->value.empty() ? no_argument : required_argument;
    longOptions.push_back(
        {spellings[i].name.c_str(), hasArg, nullptr, kFirstSpelling + static_cast<int>(i)});
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});
  std::string letters(kGetoptFlags);
  for (const Option* option : options) {
    if (option->letter != 0) {
      letters += option->letter;
      letters += option->value.empty() ? "" : ":";
    }
  }

  Argv argv(args);
  CommandLine given;
  // getopt's state is global: 0 starts it afresh, every time.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int found = getopt_long(argv.Count(), argv.pointers.data(), letters.c_str(),
                                  longOptions.data(), nullptr);
    if (found == -1) {
      break;
    }
    if (found == kOperandFound) {
      given.operands.emplace_back(optarg);
      continue;
    }
    const bool mistake = found == '?' || found == ':';
    const int which = mistake ? optopt : found;
    if (which >= kFirstSpelling || which == 0) {
      // The word the option was in: the one before its value's, when the
      // value came as a word of its own.
      const bool valueApart =
          !mistake && optarg != nullptr && optarg == argv.pointers[static_cast<size_t>(optind) - 1];
      const std::string_view word =
          argv.pointers[static_cast<size_t>(optind) - (valueApart ? 2 : 1)];
      // Only names spelled out: getopt_long also takes any unique
      // beginning of one, which an option added later would take away.
      if (which == 0 || LongName(word) != SpellingOf(spellings, which)->name) {
        return CommandLineFailure(UnknownLong(word));
      }
    }
    const Spelling* spelling = SpellingOf(spellings, which);
    const std::string name = spelling && which >= kFirstSpelling
                                 ? "--" + spelling->name
                                 : "-" + std::string(1, static_cast<char>(which));
    if (spelling == nullptr) {
      return CommandLineFailure("unknown option '" + ShownText(name) + "'");
    }
    if (found == ':') {
      const std::string_view choices = spelling->option->choices;
      return CommandLineFailure(name + " needs a value" +
                                (choices.empty() ? "" : ": " + std::string(choices)));
    }
    if (found == '?') {
      return CommandLineFailure(name + " takes no value");
    }
    given.options.push_back({spelling->option->id, name, ValueFound()});
  }
  for (int i = optind; i < argv.Count(); ++i) {
    given.operands.emplace_back(argv.pointers[static_cast<size_t>(i)]);
  }
  return given;
}

std::string UsageText(const OptionTable& table) {
  std::string text = std::string(table.synopsis) + "\n";
  if (!table.description.empty()) {
    text += "\n" + std::string(table.description) + "\n";
  }
  for (const OptionSection& section : table.sections) {
    text += "\n";
    if (!section.heading.empty()) {
      text += std::string(section.heading) + "\n";
    }
    for (const Option& option : section.options) {
      std::string line = std::string(kIndent) + "--" + std::string(option.name);
      if (!option.value.empty()) {
        line += " " + std::string(option.value);
      }
      if (line.size() + kLeastGap > kHelpColumn) {
        text += line + "\n";
        line.clear();
      }
      std::string_view help = option.help;
      for (;;) {
        const size_t end = help.find('\n');
        line.resize(kHelpColumn, ' ');
        text += line + std::string(help.substr(0, end)) + "\n";
        if (end == std::string_view::npos) {
          break;
        }
        help.remove_prefix(end + 1);
        line.clear();
      }
    }
    if (!section.after.empty()) {
      text += std::string(section.after) + "\n";
    }
  }
  if (!table.closing.empty()) {
    text += "\n" + std::string(table.closing) + "\n";
  }
  return text;
}

Outcome Answer(const std::string& answer) {
  if (std::fwrite(answer.data(), 1, answer.size(), stdout) == answer.size() &&
      std::fflush(stdout) == 0) {
    return Done{};
  }
  return ErrnoFailure("cannot write standard output");
}
