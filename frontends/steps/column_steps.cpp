#include "frontends/steps/column_steps.h"

#include <utility>

#include "advert/advert.h"

void PressKeyAtColumnStep(EmulatedPc& pc, uint64_t step, std::function<bool()> allow) {
  pc.SetKeyPollObserver([&pc, step, allow = std::move(allow), pressed = false]() mutable {
    if (!pressed && pc.RetracesShown() == kFadeRetraces + step && (!allow || allow())) {
      pc.PressAndRelease(kSpaceScanCode);
      pressed = true;
    }
  });
}

void RunToColumnStep(EmulatedPc& pc, uint64_t steps) {
  StartAdvert();
  if (steps > 0) {
    // A key arrives as the last step asks for one: the scroll loop ends
    // right after that very step, before the next one draws anything.
    PressKeyAtColumnStep(pc, steps);
    ScrollUntilKey();
    pc.SetKeyPollObserver(nullptr);
  }
}
