// Whether a window can be made full screen by asking its window manager,
// which is all SDL does on X: with no window manager, as on a bare X
// server or a kiosk's, or one that does not know full screen, the window
// would stay as it was while SDL went on to draw for the whole screen.
// SdlWindow asks before each switch to full screen, and covers the screen
// with a borderless window of its own where the answer is no.

#pragma once

#include <SDL.h>

// True unless the window is on X and the window manager does not announce
// full screen (EWMH's _NET_WM_STATE_FULLSCREEN in _NET_SUPPORTED).
bool WindowManagerMakesFullScreen(SDL_Window* window);
