// The whole advert in the terminal it was started from, on the emulated
// PC's real-time clock: no display needed, over SSH too.

#pragma once

#include <optional>

#include "frontends/cells/color_mode.h"
#include "frontends/process/result.h"

// Runs the advert until a key (or SIGINT, SIGTERM, SIGHUP, or the terminal
// going away) and its wind-down; the closing lines go to the normal
// screen. The world's failure when standard input and output are not a
// terminal, or TERM is dumb or not set; the terminal is as it was by the
// time it returns. Called after InstallSignalHandlers
// (frontends/live/signals.h). `colors` forces a colouring; otherwise it is
// chosen from what the terminal says it is.
Outcome RunAdvertInTerminal(std::optional<ColorMode> colors);
