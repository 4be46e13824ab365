// The colour ramp, the striped backdrop and its fade-in from black.

#pragma once

#include <cstdint>

// The ramp range: the backdrop, the lettering and the palette cycle all
// work in these palette entries.
constexpr uint8_t kRampFirstEntry = 27;
constexpr uint8_t kRampLastEntry = 70;
constexpr uint8_t kRampLength = kRampLastEntry - kRampFirstEntry + 1;  // 44

// Rows 0..42 and 166..199 carry vertical stripes, rows 43..165 horizontal.
constexpr uint16_t kHorizontalStripesFirstRow = 43;
constexpr uint16_t kHorizontalStripesLastRow = 165;

// Programs entries 27 to 70 as a blue-red-blue ramp that closes on itself.
// Called by the run once, before ShowBackdrop.
void SetColorRamp();

// Blacks out the palette, draws the backdrop and fades the palette back in
// to what it held on entry, over 64 retraces. Called by the run once.
void ShowBackdrop();
