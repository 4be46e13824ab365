// advert's command line, and where it shows the advert: a window where
// there is a display, the terminal where there is none but standard input
// and output are one, or nowhere (then a one-line error and exit 1); or,
// asked, for a caller over telnet.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontends/cells/color_mode.h"
#include "frontends/process/result.h"

enum class FrontEnd { kWindow, kTerminal, kTelnet, kNone };

struct AdvertOptions {
  std::optional<FrontEnd> forced;         // --window, --terminal or --telnet
  std::optional<ColorMode> colors;        // --colours, for the terminal
  bool proxyProtocol = false;             // --proxy-protocol, for --telnet
  std::optional<uint64_t> timeLimit;      // --time-limit, in seconds; 0 for none
  std::optional<std::string> texts;       // --texts FILE
  bool printTexts = false;                // --print-texts
  std::optional<std::string> checkTexts;  // --check-texts FILE
  bool help = false;
  bool version = false;
};

// Parses the arguments after the program's name; a mistake is a failure
// of the command line that says what it was.
Result<AdvertOptions> ParseAdvertOptions(const std::vector<std::string>& args);

// The first choice; a window that then cannot be opened falls back to the
// terminal when one is there and nothing was forced.
FrontEnd ChooseFrontEnd(std::optional<FrontEnd> forced, bool displayNamed, bool onTerminal);

// What --help prints.
std::string AdvertUsage();
