// The 80 x 25 colour text mode (mode 03h) as a VGA shows it, and the BIOS
// teletype that DOS's console output goes through.
//
// The text page at B800h holds two bytes per cell, row-major: the
// character, then its attribute (low nibble the foreground colour, bits
// 4-6 the background, bit 7 blink). Each cell is 9 x 16 dots, so the
// picture is 720 x 400; the ninth column repeats the eighth for the line
// drawing characters C0h-DFh and is background for every other character.
// The cursor is an underline on scan lines 13 and 14 of its cell; the
// cursor blinks with a period of 16 frames and blinking characters with
// one of 32, as a VGA counts them.

#pragma once

#include <cstddef>
#include <cstdint>

#include "display/display.h"

namespace text {

constexpr uint16_t kColumns = 80;
constexpr uint16_t kRows = 25;
constexpr uint16_t kPageBytes = kColumns * kRows * 2;
constexpr uint16_t kCellWidth = 9;
constexpr uint16_t kCellHeight = kGlyphHeight;
constexpr uint16_t kDotsWide = kColumns * kCellWidth;  // 720
constexpr uint16_t kLinesHigh = kRows * kCellHeight;   // 400
constexpr uint32_t kPictureSize = uint32_t{kDotsWide} * kLinesHigh;

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kLightGreyOnBlack = 0x07;

struct Cursor {
  uint8_t row = 0;
  uint8_t column = 0;
};

// Empties the page: blanks, light grey on black.
void ClearPage(uint8_t* page);

// Writes bytes as the BIOS teletype does: CR to the start of the line, LF
// down a line, BS back a column (not past the first), BEL sounds and
// shows nothing; any other byte is stored with the cell's attribute left
// as it is. Past the last column the cursor goes to the next line; past
// the last line the page scrolls up and the new line is blank.
void Teletype(uint8_t* page, Cursor& cursor, const uint8_t* bytes, size_t count);

// The palette the VGA BIOS loads with mode 03h: the 64 colours of the
// EGA, each of red, green and blue at 0, 21, 42 or 63; the rest black.
PaletteSnapshot Mode03DefaultPalette();

// Whether the cursor shows in frame `frame`: the second half of each
// blink period.
bool CursorShown(uint64_t frame);

// The picture of the page in frame `frame` (which decides the blinking):
// kPictureSize DAC entries, row-major, 720 per row.
// `font` is the character set, kGlyphTableSize bytes as GlyphTable has it.
void Render(const uint8_t* page, const uint8_t* font, Cursor cursor, uint64_t frame,
            uint8_t* picture);

}  // namespace text
