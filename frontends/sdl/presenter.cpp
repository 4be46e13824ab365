#include "frontends/sdl/presenter.h"

IndexedPicture PictureToShow(const Screen& screen) {
  if (screen.mode == kGraphicsMode) {
    return IndexedPicture{screen.pixels, screen.palette};
  }
  return BlackPicture();
}
