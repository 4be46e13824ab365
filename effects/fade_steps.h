// How long the two fades take: the fade-in of the backdrop and the fade
// to black at the end, one level a step and one retrace a step. The one
// place the host's tools learn where the scrolling starts and ends.

#pragma once

#include <cstdint>

// 64 levels take a component from 63 to 0, or from 0 to 63.
constexpr uint16_t kFadeSteps = 64;
