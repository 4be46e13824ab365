// A program's command line as a table: its options, the text its --help
// prints around them, and the one parse every program here shares, in the
// forms GNU programs take ("--name=value", "--name value", "--" ending the
// options). What an option means, and which go together, is the
// program's own; the words of the command line, and the mistakes in
// them, are here, once.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/process/result.h"

struct Option {
  int id;                         // the program's own name for it (an enum's value)
  std::string_view name;          // "colours", without the dashes
  std::string_view value;         // what the usage calls its value ("MODE"); empty: a flag
  std::string_view help;          // its lines in the usage, split at '\n'
  std::string_view alias = {};    // another spelling ("colors"), not shown in the usage
  char letter = 0;                // a one-letter form ('h' for -h), not shown in the usage
  std::string_view choices = {};  // what a missing value is said to be ("palette or direct")
};

// Options listed together under a heading, with any text that follows them.
struct OptionSection {
  std::string_view heading;  // the line above the options; empty for none
  std::vector<Option> options;
  std::string_view after = {};  // lines below the options
};

struct OptionTable {
  std::string_view synopsis;     // "usage: advert [...]"
  std::string_view description;  // what the program does
  std::vector<OptionSection> sections;
  std::string_view closing;  // the paragraphs after the options: numbers, exit codes
};

struct GivenOption {
  int id;
  std::string name;                  // as the table spells what was given: "--colors", "-h"
  std::optional<std::string> value;  // an option's value; nothing for a flag
};

struct CommandLine {
  std::vector<GivenOption> options;   // in the order given, a repeated one each time
  std::vector<std::string> operands;  // the other words, those after "--" included
};

// Splits the arguments after the program's name into options and operands.
// A word is an option when it starts with '-' and is not "-" itself, up to
// a "--"; only the names in the table, spelled out, are taken. A mistake
// (an unknown option, a flag given a value, a value missing) is a failure
// of the command line that says what it was.
Result<CommandLine> ParseCommandLine(const OptionTable& table,
                                     const std::vector<std::string>& args);

// What --help prints: the synopsis, the description, each section with its
// options in aligned columns, and the closing paragraphs.
std::string UsageText(const OptionTable& table);

// The answer to --help or --version, written to standard output.
Outcome Answer(const std::string& answer);
