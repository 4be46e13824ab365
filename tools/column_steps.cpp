/*
 * Has the emulated PC's key polls press space once, at a chosen column step.
 */
#include "tools/column_steps.h"

#include <utility>

void PressKeyAtColumnStep(EmulatedPc& pc, uint64_t step, std::function<bool()> allow) {
  pc.SetKeyPollObserver([&pc, step, allow = std::move(allow), pressed = false]() mutable {
    // A refusal by allow leaves pressed false, so another poll at this retrace asks again.
    if (!pressed && pc.RetracesShown() == kFadeRetraces + step && (!allow || allow())) {
      pc.PressAndRelease(kSpaceScanCode);
      pressed = true;
    }
  });
}
