// How big the window opens, and how big it may become.

#pragma once

// A window's size in pixels.
struct WindowPixels {
  int w, h;
};

// The largest whole multiple of 320 x 240 that fits on a desktop whose
// usable area is w x h, leaving room for the window's frame; on a desktop
// too small for even 320 x 240, the largest 4:3 size that fits.
WindowPixels InitialWindowSize(int usableW, int usableH);

// The longest side a window may have: past it, SDL's own arithmetic for
// the window surface (width x height x 4 bytes, in an int) overflows and
// asks for an impossible allocation. 16384 x 16384 is a quarter of that.
constexpr int kLargestWindowSide = 16384;

// A window size clamped to that, on each side.
WindowPixels ClampedWindowSize(int w, int h);
