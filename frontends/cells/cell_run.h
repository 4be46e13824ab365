// The advert live in a terminal's character cells, over a link
// (terminal_link.h): each retrace the newest picture, as fast as the
// terminal takes it and paced by its answers (picture_pacer.h), and its
// keys to the machine; then leaving and the closing lines. The terminal
// the advert was started in and a board's caller over telnet each give
// their link and what they know of the terminal, and nothing else.

#pragma once

#include <optional>
#include <string>

#include "frontends/cells/color_choice.h"
#include "frontends/cells/color_mode.h"
#include "frontends/cells/terminal_link.h"
#include "frontends/cells/terminal_questions.h"
#include "frontends/keys/terminal_input.h"

struct CellRunSettings {
  std::optional<ColorMode> colors;  // forced; otherwise chosen from `identity`
  // What the terminal answered (TerminalAnswers) and what is known beside:
  // the strings it points into outlive the run.
  TerminalIdentity identity;
  bool halfBlocks = true;    // the terminal shows the half blocks, in UTF-8 or code page 437
  bool codePage437 = false;  // ... as the PC's own characters
  int answerTimeoutMs = 0;   // how long the palette's answers may take
};

// Runs the advert until a key (a stop signal, the terminal going away) and
// its wind-down, the closing lines through the link. Called with the link
// entered and asked (AskTerminal: `answers`, with `input` as it took them
// and `typed` the keys that came meanwhile), after InstallSignalHandlers
// (frontends/live/signals.h). Returns the colouring it chose.
ColorMode RunAdvertInCells(TerminalLink& link, TerminalInput& input, const std::string& typed,
                           const TerminalAnswers& answers, const CellRunSettings& settings);
