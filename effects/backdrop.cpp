#include "effects/backdrop.h"

#include "display/display.h"
#include "display/machine.h"
#include "effects/fade_steps.h"

namespace {

constexpr uint8_t kRampSteps = 22;  // each half of the ramp
constexpr uint8_t kRampLevelStep = 3;
constexpr uint8_t kFullIntensity = 63;

void StoreStripePixel(uint16_t x, uint16_t y, uint16_t stripe) {
  FrameStoreByte(static_cast<uint16_t>(y * kScreenWidth + x),
                 static_cast<uint8_t>(stripe % kRampLength + kRampFirstEntry));
}

// One level nearer the target, never past it and never down.
uint8_t RaiseToward(uint8_t value, uint8_t target) {
  return value < target ? static_cast<uint8_t>(value + 1) : value;
}

}  // namespace

void SetColorRamp() {
  for (uint8_t i = 0; i <= kRampSteps - 1; ++i) {
    const uint8_t rising = static_cast<uint8_t>(kRampLevelStep * i);
    const uint8_t falling = static_cast<uint8_t>(kFullIntensity - rising);
    SetColor(static_cast<uint8_t>(kRampLastEntry - i), rising, 0, falling);
    SetColor(static_cast<uint8_t>(kRampFirstEntry + kRampSteps - 1 - i), falling, 0, rising);
  }
}

void ShowBackdrop() {
  PaletteSnapshot fadeTarget;
  for (uint16_t e = 0; e <= kPaletteEntries - 1; ++e) {
    DacColor& c = fadeTarget.entry[e];
    GetColor(static_cast<uint8_t>(e), c.red, c.green, c.blue);
  }
  for (uint16_t e = 0; e <= kPaletteEntries - 1; ++e) {
    SetColor(static_cast<uint8_t>(e), 0, 0, 0);
  }

  // Drawn while the palette is black, so none of it is seen.
  for (uint16_t y = 0; y <= kScreenHeight - 1; ++y) {
    for (uint16_t x = 0; x <= kScreenWidth - 1; ++x) {
      StoreStripePixel(x, y, x);
    }
  }
  for (uint16_t y = kHorizontalStripesFirstRow; y <= kHorizontalStripesLastRow; ++y) {
    for (uint16_t x = 0; x <= kScreenWidth - 1; ++x) {
      StoreStripePixel(x, y, y);
    }
  }

  // Every component rises one level per step from what the display holds,
  // so all of them reach their targets by the 63rd step.
  DacColor scratch;
  for (uint16_t step = 0; step <= kFadeSteps - 1; ++step) {
    WaitRetrace();
    for (uint16_t e = 0; e <= kPaletteEntries - 1; ++e) {
      const DacColor& target = fadeTarget.entry[e];
      GetColor(static_cast<uint8_t>(e), scratch.red, scratch.green, scratch.blue);
      scratch.red = RaiseToward(scratch.red, target.red);
      scratch.green = RaiseToward(scratch.green, target.green);
      scratch.blue = RaiseToward(scratch.blue, target.blue);
      SetColor(static_cast<uint8_t>(e), scratch.red, scratch.green, scratch.blue);
    }
  }
}
