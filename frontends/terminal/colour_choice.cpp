/*
 * The first rule that applies settles the colouring: the request, a multiplexer, then the terminal
 * itself.
 */
#include "frontends/terminal/colour_choice.h"

ColourMode ChooseColourMode(const TerminalIdentity& identity, std::optional<ColourMode> asked) {
  if (asked) {
    return *asked;
  }
  // Tested before xterm, because a shell inside tmux can still inherit XTERM_VERSION.
  if (!identity.tmux.empty() || !identity.screen.empty()) {
    return ColourMode::kDirect;
  }
  const bool xterm = identity.version.empty() ? !identity.xtermVersion.empty()
                                              : identity.version.starts_with("XTerm(");
  return xterm ? ColourMode::kPalette : ColourMode::kDirect;
}
