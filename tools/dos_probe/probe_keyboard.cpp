// The probe's keyboard: no keys, except one that arrives as column step
// `probeSteps` asks for one, so that the scroll loop ends right after it.
// The run asks once per column step and once more after each pass over
// the 238 message positions (1,904 steps), so step N's question is
// question N + (N - 1) / 1904.

#include <cstdint>

#include "display/display.h"

uint32_t probeSteps;

namespace {

constexpr uint32_t kStepsPerPass = 238 * 8;
uint32_t questions;

}  // namespace

bool KeyPending() {
  const uint32_t keyAt = probeSteps + (probeSteps - 1) / kStepsPerPass;
  return ++questions >= keyAt;
}

void ReadKey() {}
