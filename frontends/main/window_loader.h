// The window, loaded only when the advert is shown in one: its code and
// SDL with the display's and sound's libraries are a module
// (frontends/sdl/window_module.h), so an advert in the terminal or for a
// telnet caller never loads them.

#pragma once

// What RunAdvertInLoadedWindow returns when the module is missing or is
// not this program's, once it has said so.
constexpr int kNoWindowModule = -2;

// Loads the module and runs the advert in a window as RunAdvertInWindow
// does (frontends/sdl/window_run.h), returning what it returns; or says in
// one line on standard error why the module cannot be loaded and returns
// kNoWindowModule.
int RunAdvertInLoadedWindow(bool sayWhyNoDisplay);
