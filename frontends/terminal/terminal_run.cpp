#include "frontends/terminal/terminal_run.h"

#include <string>
#include <string_view>

#include "display/emulated/standard_output.h"
#include "frontends/cells/cell_run.h"
#include "frontends/process/environment.h"
#include "frontends/terminal/terminal_device.h"

namespace {

// How long the terminal has to say what it is: a slow link's round trip.
constexpr int kAnswerTimeoutMs = 300;

}  // namespace

Outcome RunAdvertInTerminal(std::optional<ColorMode> colors) {
  TerminalDevice terminal;
  if (const Outcome opened = terminal.Open(); !opened) {
    return opened;
  }
  // A terminal that says it takes no escape sequences (an editor's shell
  // buffer, a serial console set so) would show them as text.
  const std::string_view term = Environment("TERM");
  if (term.empty() || term == "dumb") {
    return WorldFailure(std::string(term.empty() ? "TERM is not set" : "TERM is dumb") +
                        ": the terminal cannot show the picture");
  }
  terminal.Enter();
  TerminalInput input;
  std::string typed;
  // How wide the half block is, only where the locale says UTF-8: a
  // terminal set for another encoding could take its bytes for controls,
  // and where the locale names none, one that takes such characters as
  // wide has already said no to UTF-8 ("é" is one of them).
  const TerminalAnswers answers = AskTerminal(terminal, input, kAnswerTimeoutMs,
                                              !LocaleNamesAnEncoding(), typed, LocaleIsUtf8());
  if (answers.decodesUtf8) {
    TerminalDecodesUtf8();
  }
  CellRunSettings settings;
  settings.colors = colors;
  settings.identity = {answers.version,          answers.deviceAttributes,
                       answers.paletteAnswered,  Environment("XTERM_VERSION"),
                       Environment("TMUX"),      Environment("STY"),
                       Environment("COLORTERM"), Environment("TERM")};
  settings.halfBlocks = answers.decodesUtf8 || LocaleIsUtf8();
  settings.answerTimeoutMs = kAnswerTimeoutMs;
  RunAdvertInCells(terminal, input, typed, answers, settings);
  return Done{};
}
