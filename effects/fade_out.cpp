/*
 * Darkens the palette in place: each step reads every entry back through GetColor, so no starting
 * copy is kept.
 */
#include "effects/fade_out.h"

#include <cstdint>

#include "display/display.h"
#include "effects/fade_steps.h"

namespace {

// Holds at 0, where a decrement would wrap to 255: a level of 10 reaches 0 at step 10 and stays
// there.
uint8_t LowerTowardBlack(uint8_t value) {
  return value > 0 ? static_cast<uint8_t>(value - 1) : value;
}

}  // namespace

void FadeOut() {
  DacColor scratch;
  for (uint16_t step = 1; step <= kFadeSteps; ++step) {
    WaitRetrace();
    for (uint16_t e = 0; e <= kPaletteEntries - 1; ++e) {
      GetColor(static_cast<uint8_t>(e), scratch.red, scratch.green, scratch.blue);
      scratch.red = LowerTowardBlack(scratch.red);
      scratch.green = LowerTowardBlack(scratch.green);
      scratch.blue = LowerTowardBlack(scratch.blue);
      SetColor(static_cast<uint8_t>(e), scratch.red, scratch.green, scratch.blue);
    }
  }
}
