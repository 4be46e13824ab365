// advert-record's command line.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontends/process/result.h"

enum class OutputFormat { kPng, kGif, kY4m, kRaw };

struct RecordOptions {
  std::string output;  // "-" is standard output
  OutputFormat format = OutputFormat::kRaw;
  uint64_t fromRetrace = 0;
  std::optional<uint64_t> retraces;   // how many; none: to the end of the run
  std::optional<uint64_t> keyAtStep;  // a key as this column step asks for one
  std::string closingLines;           // where they go; empty: left out
  bool fourByThree = false;           // PNG at 1600 x 1200, Y4M with 5:6 pixels
  bool force = false;
  std::optional<std::string> texts;  // --texts FILE
  bool help = false;
  bool version = false;
};

// Parses the arguments after the program's name; a mistake is a failure
// of the command line that says what it was.
Result<RecordOptions> ParseRecordOptions(const std::vector<std::string>& args);

// What --help prints.
std::string RecordUsage();
