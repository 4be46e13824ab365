/*
 * Turns advert's arguments into options in two passes: the shared table parser splits the words
 * and refuses names it does not know, then a loop here converts each given option and stops at the
 * first mistake. Rules about which options go together wait until that loop is done, so they hold
 * in whatever order the options came. The same table feeds the parse and the --help text. The
 * front end is chosen separately, from the parsed choice and what the caller found out about
 * display and terminal.
 */
#include "frontends/main/command_line.h"

#include "frontends/process/option_table.h"
#include "frontends/process/shown_text.h"
#include "frontends/process/whole_number.h"
#include "frontends/texts/texts_option.h"

namespace {

// A day: a longer limit is a mistake rather than a limit.
constexpr uint64_t kLongestTimeLimit = 86'400;

// These are the ids in kAdvertTable, handed back as GivenOption::id, so a new one needs a row
// there and a case in ParseAdvertOptions; without the case it would be accepted and have no
// effect.
enum AdvertOption {
  kWindow,
  kTerminal,
  kTelnet,
  kProxyProtocol,
  kColors,
  kTimeLimit,
  kTexts,
  kPrintTexts,
  kCheckTexts,
  kHelp,
  kVersion
};

// UsageText breaks help only at '\n' and never wraps, so the line breaks are part of the text. The
// 86400 in it is written by hand and has to follow kLongestTimeLimit.
const OptionTable kAdvertTable = {
    .synopsis =
        "usage: advert [--window | --terminal | --telnet [--proxy-protocol]]\n"
        "              [--colours palette|direct|256|16] [--time-limit SECONDS]\n"
        "              [--texts FILE]\n"
        "       advert --print-texts | --check-texts FILE",
    .description =
        "Shows the advert until a key is pressed, then writes its two closing\n"
        "lines to standard output. It runs in a window where there is a display\n"
        "(DISPLAY or WAYLAND_DISPLAY), otherwise in the terminal it was started\n"
        "from, over SSH too; with neither it says so and exits with code 1.",
    .sections = {{.heading = "",
                  .options =
                      {
                          {kWindow, "window", "", "in a window, or not at all"},
                          {kTerminal, "terminal", "",
                           "in the terminal, even where there is a display"},
                          {kTelnet, "telnet", "",
                           "for one caller over telnet, the connection on standard\n"
                           "input and output (from inetd or systemd's socket\n"
                           "activation); a line on standard error for the log"},
                          {kProxyProtocol, "proxy-protocol", "",
                           "with --telnet, the connection from a load balancer that\n"
                           "names the caller in a PROXY protocol header (v1 or\n"
                           "v2); one without a valid header is refused"},
                          {kColors, "colours", "MODE",
                           "in the terminal: palette redefines the terminal's\n"
                           "palette as the VGA's changes (right only where the\n"
                           "terminal repaints what it shows), direct sends\n"
                           "24-bit colours, 256 and 16 the nearest of that many;\n"
                           "by default what the terminal answers it can show",
                           "colors", 0, "palette, direct, 256 or 16"},
                          {kTimeLimit, "time-limit", "SECONDS",
                           "end the advert after SECONDS (up to 86400) as a key\n"
                           "would, fading out with the closing lines; 0 for no\n"
                           "limit. By default 300 for --telnet, none elsewhere",
                           "", 0, "a whole number of seconds up to 86400"},
                          TextsOption(kTexts),
                          {kPrintTexts, "print-texts", "",
                           "write the words the advert shows (with --texts, FILE's)\n"
                           "as a texts file, and exit"},
                          {kCheckTexts, "check-texts", "FILE",
                           "say whether FILE is a good texts file, and exit"},
                          {kHelp, "help", "", "show this and exit", "", 'h'},
                          {kVersion, "version", "", "show the version and exit"},
                      }}},
    .closing =
        "Exit codes: 0 done, 1 nowhere to show it (or the display went away), 2 a\n"
        "mistake in the command line, 255 Ctrl-C while the closing lines were being\n"
        "written.",
};

// Matches the whole word, case included: "256" gives kCube256, while "Direct" or an empty value
// gives nothing, which the caller turns into a failure.
std::optional<ColorMode> ColorModeNamed(const std::string& name) {
  if (name == "palette")
    return ColorMode::kPalette;
  if (name == "direct")
    return ColorMode::kDirect;
  if (name == "256")
    return ColorMode::kCube256;
  if (name == "16")
    return ColorMode::kBasic16;
  return std::nullopt;
}

// Only for the three front-end options: any other id would come out as kTelnet.
FrontEnd FrontEndOf(int option) {
  return option == kWindow     ? FrontEnd::kWindow
         : option == kTerminal ? FrontEnd::kTerminal
                               : FrontEnd::kTelnet;
}

}  // namespace

std::string AdvertUsage() {
  return UsageText(kAdvertTable);
}

Result<AdvertOptions> ParseAdvertOptions(const std::vector<std::string>& args) {
  const Result<CommandLine> line = ParseCommandLine(kAdvertTable, args);
  if (!line) {
    return line.failure();
  }
  AdvertOptions o;
  for (const GivenOption& given : line->options) {
    switch (given.id) {
      // Parsing goes on after --help, so "--help --time-limit x" is still a failure rather than
      // the usage.
      case kHelp:
        o.help = true;
        break;
      case kVersion:
        o.version = true;
        break;
      case kWindow:
      case kTerminal:
      case kTelnet:
        // The same choice twice is fine: "--window --window" passes, "--window --terminal" stops
        // at the second.
        if (o.forced && *o.forced != FrontEndOf(given.id)) {
          return CommandLineFailure(
              "--window, --terminal and --telnet ask for different things: give one");
        }
        o.forced = FrontEndOf(given.id);
        break;
      case kTimeLimit:
        // The table gives this option a value, so given.value is set here. An explicit 0 stays
        // apart from an option not given: main puts in telnet's 300 only where this is empty.
        o.timeLimit = ParseWholeNumber(*given.value, kLongestTimeLimit);
        if (!o.timeLimit) {
          return CommandLineFailure("--time-limit takes a whole number of seconds up to " +
                                    std::to_string(kLongestTimeLimit) + ", not '" +
                                    ShownText(*given.value) + "'");
        }
        break;
      case kProxyProtocol:
        o.proxyProtocol = true;
        break;
      case kTexts:
        o.texts = *given.value;
        break;
      case kPrintTexts:
        o.printTexts = true;
        break;
      case kCheckTexts:
        o.checkTexts = *given.value;
        break;
      case kColors:
        // A repeated option is checked each time and the last one stays: 16 and then 256 ends as
        // kCube256, but a bad first one fails at once.
        o.colors = ColorModeNamed(*given.value);
        if (!o.colors) {
          return CommandLineFailure("unknown colours '" + ShownText(*given.value) +
                                    "': palette, direct, 256 or 16");
        }
        break;
    }
  }
  // No operand is accepted, not even after "--"; the first one is named.
  if (!line->operands.empty()) {
    return CommandLineFailure("unknown argument '" + ShownText(line->operands.front()) + "'");
  }
  // --texts stays allowed with --print-texts, which then prints that file's words. With both
  // options given, the message names --print-texts.
  if ((o.printTexts || o.checkTexts) && (o.forced || o.colors)) {
    return CommandLineFailure(
        std::string(o.printTexts ? "--print-texts" : "--check-texts") +
        " shows nothing: give it without --window, --terminal, --telnet or --colours");
  }
  if (o.checkTexts && (o.printTexts || o.texts)) {
    return CommandLineFailure("--check-texts reads its own FILE: give it alone");
  }
  // An empty forced is unequal to kTelnet too, so --proxy-protocol on its own is refused.
  if (o.proxyProtocol && o.forced != FrontEnd::kTelnet) {
    return CommandLineFailure("--proxy-protocol is for --telnet");
  }
  // Only a forced window is refused. --colours alone passes even where a display is named, since
  // main may still fall back to the terminal and use it there.
  if (o.colors && o.forced == FrontEnd::kWindow) {
    return CommandLineFailure("--colours is for the terminal, not the window");
  }
  return o;
}

FrontEnd ChooseFrontEnd(std::optional<FrontEnd> forced, bool displayNamed, bool onTerminal) {
  // A forced choice is returned without looking at the other two: --terminal gives kTerminal even
  // when onTerminal is false.
  if (forced) {
    return *forced;
  }
  if (displayNamed) {
    return FrontEnd::kWindow;
  }
  return onTerminal ? FrontEnd::kTerminal : FrontEnd::kNone;
}
