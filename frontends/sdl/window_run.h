// The whole advert in a window, on the emulated PC's real-time clock.

#pragma once

#include <functional>

#include "display/emulated/emulated_pc.h"

// What RunAdvertInWindow returns when no display answered and it was told
// not to say so.
constexpr int kNoDisplay = -1;

// Opens the window, runs the advert until a key (or the window's close, or
// SIGINT, SIGTERM, SIGHUP) and its wind-down, and returns the exit code: 0,
// or 1 with a message on standard error when no window can be opened (or,
// when no display answered and `sayWhyNoDisplay` is false, kNoDisplay and
// no message: a wrong setting is always said). Called after
// InstallSignalHandlers (frontends/live/signals.h). `presented`, if given,
// is called after each picture the window shows: every retrace's, or on a
// display slower than the VGA one per refresh.
int RunAdvertInWindow(const std::function<void(const Screen&)>& presented = nullptr,
                      bool sayWhyNoDisplay = true);
