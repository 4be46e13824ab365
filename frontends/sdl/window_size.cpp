/*
 * Works out window sizes with integer arithmetic alone, for opening and for later resizing.
 */
#include "frontends/sdl/window_size.h"

#include <algorithm>

namespace {

constexpr int kPictureW = 320;
constexpr int kPictureH = 240;
// Room for a title bar and borders, so the whole window stays on screen.
constexpr int kFrameAllowanceW = 32;
constexpr int kFrameAllowanceH = 64;

}  // namespace

WindowPixels InitialWindowSize(int usableW, int usableH) {
  int scale = 1;
  // Tries the next scale before taking it: a usable 1920 x 1040 stops at 4, since 5 needs 1264
  // rows, giving 1280 x 960.
  while (kPictureW * (scale + 1) + kFrameAllowanceW <= usableW &&
         kPictureH * (scale + 1) + kFrameAllowanceH <= usableH) {
    ++scale;
  }
  if (kPictureW <= usableW && kPictureH <= usableH) {
    return WindowPixels{kPictureW * scale, kPictureH * scale};
  }
  // 300 x 200 gives 266 x 199; the minimums keep both sides positive.
  const int w = std::max(4, std::min(usableW, usableH * 4 / 3));
  return WindowPixels{w, std::max(3, w * 3 / 4)};
}

WindowPixels ClampedWindowSize(int w, int h) {
  return WindowPixels{std::clamp(w, 1, kLargestWindowSide), std::clamp(h, 1, kLargestWindowSide)};
}
