// Which colouring a terminal gets (cell_picture.h). Palette mode only where
// the terminal is known to repaint the cells already shown when a palette
// entry is redefined: xterm does. tmux keeps the redefinitions to itself
// and repaints nothing, GNU screen passes none on; of other terminals
// nothing is known here, so they get direct colour, which is right
// everywhere 24-bit colour is.

#pragma once

#include <optional>
#include <string_view>

#include "frontends/terminal/color_mode.h"

struct TerminalIdentity {
  std::string_view version;       // XTVERSION's answer, empty if none
  std::string_view xtermVersion;  // XTERM_VERSION, which xterm sets
  std::string_view tmux;          // TMUX
  std::string_view screen;        // STY
};

ColorMode ChooseColorMode(const TerminalIdentity& identity, std::optional<ColorMode> asked);
