// The whole advert in a window, on the emulated PC's real-time clock.

#pragma once

#include <functional>

#include "display/emulated/emulated_pc.h"
#include "frontends/process/result.h"

// Opens the window and runs the advert until a key (or the window's close,
// or SIGINT, SIGTERM, SIGHUP) and its wind-down; or says why no window can
// be opened (SdlWindow::Open), kNoDisplay where no display answers, so
// that the program may show the advert elsewhere. Called after
// InstallSignalHandlers (frontends/live/signals.h). `presented`, if given,
// is called after each picture the window shows: every retrace's, or on a
// display slower than the VGA one per refresh.
Outcome RunAdvertInWindow(const std::function<void(const Screen&)>& presented = nullptr);
