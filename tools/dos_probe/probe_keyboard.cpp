// The probe's keyboard: no keys, except one that arrives as column step
// `probeSteps` asks for one, so that the scroll loop ends right after it.
// The run asks once per column step and once more after each pass over
// the lower message's positions (238 of them, 1,904 steps, with the
// board's own texts), so step N's question is question N + (N - 1) / 1904.

#include <cstdint>

#include "advert/messages.h"
#include "display/display.h"

uint32_t probeSteps;

namespace {

uint32_t questions;

}  // namespace

bool KeyPending() {
  // The messages are built before the first question, from whatever texts
  // the probe holds.
  const uint32_t stepsPerPass = uint32_t{lowerMessage[0]} * kGlyphWidth;
  const uint32_t keyAt = probeSteps + (probeSteps - 1) / stepsPerPass;
  return ++questions >= keyAt;
}

void ReadKey() {}
