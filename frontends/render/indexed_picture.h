// A picture as the VGA's mode 13h holds it: 320 x 200 palette indices and
// the palette they index. What every front end takes of a retrace to show
// or to write; it points into what it was taken from.

#pragma once

#include <cstdint>

#include "display/display.h"

struct IndexedPicture {
  const uint8_t* pixels;  // kFrameBufferSize bytes
  const PaletteSnapshot* palette;
};

// All black: what a screen shows that is not a picture of mode 13h.
inline IndexedPicture BlackPicture() {
  static constexpr uint8_t kBlank[kFrameBufferSize] = {};
  static constexpr PaletteSnapshot kBlack{};
  return IndexedPicture{kBlank, &kBlack};
}
