#include "frontends/sdl/presenter.h"

ShownPicture PictureToShow(const Screen& screen) {
  static const PaletteSnapshot kBlack{};
  static const uint8_t kBlankPixels[kFrameBufferSize] = {};
  if (screen.mode == kGraphicsMode) {
    return ShownPicture{screen.pixels, screen.palette};
  }
  return ShownPicture{kBlankPixels, &kBlack};
}
