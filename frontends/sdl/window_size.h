// How big the window opens.

#pragma once

struct WindowSize {
  int w, h;
};

// The largest whole multiple of 320 x 240 that fits on a desktop whose
// usable area is w x h, leaving room for the window's frame; on a desktop
// too small for even 320 x 240, the largest 4:3 size that fits.
WindowSize InitialWindowSize(int usableW, int usableH);
