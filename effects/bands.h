// The two scrolling bands: the upper message in double-width, wavy
// lettering on black (rows 60 to 75), the lower one as dark letters cut out
// of a coloured bar (rows 135 to 150). New lettering enters at column 319,
// one glyph column per step, and the band then moves left.

#pragma once

#include <cstdint>

constexpr uint16_t kLowerBandFirstRow = 135;
constexpr uint16_t kUpperBandFirstRow = 60;
constexpr uint16_t kBandRows = 16;

// The upper lettering's vertical offset in rows (positive downwards) and the
// direction it walks in. The run sets them to 0 and +1 before the first
// column step and never again, so every upper glyph gets the same wave.
extern int16_t bounceOffset;
extern int16_t bounceStep;

// Move a band one pixel to the left, leaving black in its column 319.
void ScrollLowerBand();
void ScrollUpperBand();

// One column step of both bands: glyph column columnBit (0 = leftmost) of
// lowerCode and upperCode. Called by the run once per step, with columnBit
// 0 to 7 in turn for each message position. Reads the glyphs at fontBase.
void AdvanceColumn(uint8_t lowerCode, uint8_t upperCode, uint16_t columnBit);
