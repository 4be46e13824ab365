// Another X client may destroy the advert's window (xdotool windowclose, a
// task manager's "kill window"). Xlib's default answer to the errors that
// follow is a six-line report and exit code 1, the closing lines lost; the
// advert takes a window destroyed as a window closed instead. SdlWindow
// watches its window from the moment it is open, and asks after each
// retrace.

#pragma once

#include <SDL.h>

// Takes X errors about `window` as its having been destroyed, and those
// about any drawable after that as their echoes; other errors go where
// they went before. Off X it does nothing.
void WatchForDestroyedWindow(SDL_Window* window);

// Whether an X error has said that the window is gone.
bool WindowDestroyed();

// Waits for the X server's answers to everything sent so far, while the
// errors still come here: SDL_Quit puts Xlib's own handler back before it
// closes the display, which reports any error still on the way.
void SyncXErrors();
