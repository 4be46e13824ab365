// The advert's column steps as the emulated PC lives through them, for the
// host's tools and tests that stop the advert at a chosen step.
//
// The fade-in waits for retraces 0 to 63; column step n (from 1) then waits
// for retrace 63 + n, and asks whether a key is waiting once it has made its
// last palette write. A key that arrives right then ends the scroll loop
// after that very step.

#pragma once

#include <cstdint>
#include <functional>

#include "display/emulated/emulated_pc.h"
#include "effects/fade_steps.h"

constexpr uint64_t kFadeRetraces = kFadeSteps;  // the fade-in, and the fade-out

// The most column steps a tool or the page is asked to run to: about
// sixteen days of the advert. A larger count is a mistake, and one that
// would keep the host busy for hours.
constexpr uint64_t kMostColumnSteps = 100'000'000;

// Presses Space as column step `step` asks for a key, if `allow` (when
// given) still agrees then. Replaces the machine's key poll observer.
void PressKeyAtColumnStep(EmulatedPc& pc, uint64_t step, std::function<bool()> allow = nullptr);

// Runs the advert's start-up and then exactly `steps` whole column steps
// (band work and palette rotation, the rotation's last write included),
// and stops there, the picture as that step left it.
void RunToColumnStep(EmulatedPc& pc, uint64_t steps);
