/*
 * Picks the picture for a screen and places it in the window.
 */
#include "frontends/sdl/presenter.h"

#include <algorithm>

IndexedPicture PictureToShow(const Screen& screen) {
  if (screen.mode == kGraphicsMode) {
    return IndexedPicture{screen.pixels, screen.palette};
  }
  return BlackPicture();
}

PictureRect Presenter::FitWithinLimit(int windowW, int windowH) const {
  if (mostWidth_ <= 0 || windowW <= mostWidth_) {
    return FitPicture(windowW, windowH);
  }
  const int w = mostWidth_;
  const int h = std::min(windowH, mostWidth_ * 3 / 4);
  PictureRect rect = FitPicture(w, h);
  // The limited box is itself centred: 800 wide in 2000 x 1000 gives x = 600, y = 200.
  rect.x += (windowW - w) / 2;
  rect.y += (windowH - h) / 2;
  return rect;
}
