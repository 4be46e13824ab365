// The whole advert in a window, on the emulated PC's real-time clock.

#pragma once

#include <functional>

#include "display/emulated/emulated_pc.h"

// Opens the window, runs the advert until a key (or the window's close, or
// SIGINT, SIGTERM, SIGHUP) and its wind-down, and returns the exit code: 0,
// or 1 with a message on standard error when no window can be opened.
// Called after InstallSignalHandlers (signals.h).
// `presented`, if given, is called after each retrace's picture is shown.
int RunAdvertInWindow(const std::function<void(const Screen&)>& presented = nullptr);
