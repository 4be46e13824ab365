// advert: the advert on the host, in a window or in the terminal, or for a
// caller over telnet. See
// AdvertUsage, or run it with --help.

#include <unistd.h>

#include <string>
#include <vector>

#include "advert_version.h"
#include "display/emulated/standard_output.h"
#include "frontends/live/live_run.h"
#include "frontends/live/signals.h"
#include "frontends/main/command_line.h"
#include "frontends/main/window_loader.h"
#include "frontends/process/environment.h"
#include "frontends/process/option_table.h"
#include "frontends/process/shown_text.h"
#include "frontends/process/standard_descriptors.h"
#include "frontends/telnet/telnet_run.h"
#include "frontends/terminal/terminal_run.h"
#include "frontends/texts/texts.h"
#include "frontends/texts/texts_file.h"
#include "frontends/texts/texts_option.h"

namespace {

constexpr int kNowhereToShow = 1;

// What a caller reads where the board's texts file has become bad.
constexpr char kNotAvailable[] = "The advert is not available just now.\r\n";

bool Named(const char* variable) {
  return !Environment(variable).empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (!OpenClosedStandardDescriptors()) {
    return kNowhereToShow;
  }
  InstallSignalHandlers();
  const Result<AdvertOptions> options =
      ParseAdvertOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) {
    return SayFailure("advert", options.failure());
  }
  if (options->help) {
    return SayOutcome("advert", Answer(AdvertUsage()));
  }
  if (options->version) {
    return SayOutcome("advert", Answer(std::string("advert ") + kAdvertVersion + "\n"));
  }
  if (options->checkTexts) {
    const Result<AdvertTexts> texts = ReadTextsFile(*options->checkTexts);
    if (!texts) {
      return SayFailure("advert", texts.failure());
    }
    return SayOutcome("advert", Answer(ShownText(*options->checkTexts) + ": good\n"));
  }
  if (options->texts) {
    const Outcome used = UseTexts(*options->texts);
    if (!used) {
      // A caller is told in a line of their own, and the log why; never
      // other words than the board's file says.
      if (options->forced == FrontEnd::kTelnet) {
        WriteAll(STDOUT_FILENO, reinterpret_cast<const uint8_t*>(kNotAvailable),
                 sizeof kNotAvailable - 1);
      }
      return SayFailure("advert", used.failure());
    }
  }
  if (options->printTexts) {
    return SayOutcome("advert", Answer(PrintTexts(TextsOf(advertTexts))));
  }
  // A telnet caller who never presses a key would hold a place of the
  // board's for as long as the service lets it; elsewhere a person is there.
  constexpr uint64_t kCallerTimeLimit = 300;
  LimitRunTime(
      options->timeLimit.value_or(options->forced == FrontEnd::kTelnet ? kCallerTimeLimit : 0));
  const bool onTerminal = isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
  const bool displayNamed =
      Named("DISPLAY") || Named("WAYLAND_DISPLAY") || Named("SDL_VIDEODRIVER");
  // Said once the terminal is as it was.
  const auto inTerminal = [&] {
    return SayOutcome("advert", RunAdvertInTerminal(options->colors));
  };
  switch (ChooseFrontEnd(options->forced, displayNamed, onTerminal)) {
    case FrontEnd::kWindow: {
      // A display that does not answer leaves the terminal, if there is
      // one and the window was not asked for, as does a window module
      // that cannot be loaded, said; a wrong setting is said wherever it
      // runs.
      const bool fallBack = !options->forced && onTerminal;
      const Result<WindowModuleRun> window = LoadWindowModule();
      if (!window) {
        const int code = SayFailure("advert", window.failure());
        return fallBack ? inTerminal() : code;
      }
      const Outcome shown = RunAdvertInLoadedWindow(*window);
      if (!shown && shown.failure().kind == FailureKind::kNoDisplay && fallBack) {
        return inTerminal();
      }
      return SayOutcome("advert", shown);
    }
    case FrontEnd::kTerminal:
      return inTerminal();
    case FrontEnd::kTelnet:
      return RunAdvertForCaller(options->colors, options->proxyProtocol);
    case FrontEnd::kNone:
      break;
  }
  return SayFailure("advert", WorldFailure("no display to open a window on (neither DISPLAY nor "
                                           "WAYLAND_DISPLAY is set), and standard input and "
                                           "output are not a terminal"));
}
