// The whole advert in the terminal it was started from, on the emulated
// PC's real-time clock: no display needed, over SSH too.

#pragma once

#include <optional>

#include "frontends/cells/color_mode.h"

// Runs the advert until a key (or SIGINT, SIGTERM, SIGHUP, or the terminal
// going away) and its wind-down; the closing lines go to the normal
// screen. Returns the exit code: 0, or 1 with a message on standard error
// when standard input and output are not a terminal, or TERM is dumb or
// not set. Called after
// InstallSignalHandlers (frontends/live/signals.h). `colors` forces a
// colouring; otherwise it is chosen from what the terminal says it is.
int RunAdvertInTerminal(std::optional<ColorMode> colors);
