// Which colouring a terminal gets (color_mode.h), from what it answered
// when asked and, last, what its environment says.
//
// Palette mode costs a few hundred bytes a picture where 24-bit colours
// cost a repaint of every cell the rotation touches, but it is right only
// where the terminal repaints the cells already shown when a palette entry
// is redefined. That is known of the terminals in a short table, each
// recognised by its answers (XTVERSION, or the device attributes together
// with an answer to a palette query), and tried in each; each gets palette
// mode or 24-bit colours by what the two cost it. A multiplexer in
// between keeps the redefinitions to itself (tmux) or drops them (GNU
// screen): it gets colours it can pass on.
//
// Elsewhere the depth: 24-bit where COLORTERM says so (not in GNU screen,
// which has none), 256 colours where TERM says so, 16 on the Linux console
// and wherever nothing more is known.

#pragma once

#include <optional>
#include <string_view>

#include "frontends/cells/color_mode.h"

struct TerminalIdentity {
  std::string_view version = {};           // XTVERSION's answer, empty if none
  std::string_view deviceAttributes = {};  // the primary device attributes' parameters
  bool paletteAnswered = false;            // it told a palette entry's colour when asked
  std::string_view xtermVersion = {};      // XTERM_VERSION, which xterm sets
  std::string_view tmux = {};              // TMUX
  std::string_view screen = {};            // STY
  std::string_view colorTerm = {};         // COLORTERM
  std::string_view term = {};              // TERM
};

// The name of the table's terminal that `identity` answers as, or nullptr.
const char* RepaintingTerminal(const TerminalIdentity& identity);

// Whether the table's terminal takes many palette entries in one OSC 4
// (ESC ] 4 ; entry ; colour ; entry ; colour ... ST), as xterm documents.
bool TakesPaletteInOneSequence(const TerminalIdentity& identity);

// Whether the terminal erases in the background colour set (clearing,
// deleting characters): not in GNU screen, which erases in its terminal's
// default colours.
bool ErasesInBackground(const TerminalIdentity& identity);

ColorMode ChooseColorMode(const TerminalIdentity& identity, std::optional<ColorMode> asked);
