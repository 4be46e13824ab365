// The window, loaded only when the advert is shown in one: its code and
// SDL with the display's and sound's libraries are a module
// (frontends/sdl/window_module.h), so an advert in the terminal or for a
// telnet caller never loads them.

#pragma once

#include "frontends/process/result.h"
#include "frontends/sdl/window_module.h"

// Loads the module, or says why it cannot be (a failure of the world:
// missing, broken, or not this program's).
Result<WindowModuleRun> LoadWindowModule();

// Runs the advert in the loaded module's window, as RunAdvertInWindow
// does (frontends/sdl/window_run.h).
Outcome RunAdvertInLoadedWindow(WindowModuleRun run);
