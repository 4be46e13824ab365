/*
 * Picks the colouring by precedence: a forced mode first, then multiplexers, then xterm or not.
 */
#include "frontends/terminal/color_choice.h"

ColorMode ChooseColorMode(const TerminalIdentity& identity, std::optional<ColorMode> asked) {
  if (asked) {
    return *asked;
  }
  if (!identity.tmux.empty() || !identity.screen.empty()) {
    return ColorMode::kDirect;
  }
  // A non-empty version decides alone, since another terminal started from xterm can inherit
  // XTERM_VERSION.
  const bool xterm = identity.version.empty() ? !identity.xtermVersion.empty()
                                              : identity.version.starts_with("XTerm(");
  return xterm ? ColorMode::kPalette : ColorMode::kDirect;
}
