/*
 * Text lives in a page of two-byte cells, character then attribute, which ClearPage blanks and
 * Teletype fills while moving the caller's cursor. Render turns page, font and frame number into a
 * picture of one byte per dot. Those bytes are DAC entry numbers, not colours;
 * Mode03DefaultPalette supplies the colours. Nothing is kept between calls, so blinking follows
 * from the frame number alone.
 */
#include "display/emulated/text_screen.h"

#include <cstring>

namespace text {

namespace {

constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kBell = 0x07;

constexpr uint8_t kFirstLineDrawing = 0xC0;
constexpr uint8_t kLastLineDrawing = 0xDF;
constexpr uint8_t kCursorFirstLine = 13;
constexpr uint8_t kCursorLastLine = 14;
constexpr uint64_t kCursorBlinkFrames = 16;
constexpr uint64_t kCharacterBlinkFrames = 32;

constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kGlyphLeftmostBit = 0x80;
constexpr uint8_t kComponentLevels[4] = {0, 21, 42, 63};

constexpr size_t kRowBytes = kColumns * 2;

// Blanks, light grey on black, over `bytes` bytes of cells.
void Blank(uint8_t* cells, size_t bytes) {
  for (size_t i = 0; i < bytes; i += 2) {
    cells[i] = kBlank;
    cells[i + 1] = kLightGreyOnBlack;
  }
}

void ScrollUp(uint8_t* page) {
  // Source and destination overlap, which memmove allows and memcpy does not.
  std::memmove(page, page + kRowBytes, kPageBytes - kRowBytes);
  Blank(page + kPageBytes - kRowBytes, kRowBytes);
}

void NewLine(uint8_t* page, Cursor& cursor) {
  // On the bottom row the cursor stays put and the text moves up instead. The column is left to
  // the caller.
  if (cursor.row + 1 < kRows) {
    ++cursor.row;
  } else {
    ScrollUp(page);
  }
}

// The DAC entry the attribute controller sends for each of the 16 text
// colours, as the BIOS sets it up for mode 03h.
constexpr uint8_t kColorToDacEntry[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                          0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

}  // namespace

void ClearPage(uint8_t* page) {
  Blank(page, kPageBytes);
}

// The cursor must lie within the page on entry; the cases below keep it there.
void Teletype(uint8_t* page, Cursor& cursor, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    switch (bytes[i]) {
      case kCarriageReturn:
        cursor.column = 0;
        break;
      case kLineFeed:
        NewLine(page, cursor);
        break;
      case kBackspace:
        if (cursor.column > 0) {
          --cursor.column;
        }
        break;
      case kBell:
        break;
      default:
        // Writes the character byte alone, so the cell keeps the attribute it had.
        page[(cursor.row * kColumns + cursor.column) * 2] = bytes[i];
        // Wraps as soon as the last column is filled, so a character in the bottom right corner
        // scrolls the page at once.
        if (++cursor.column == kColumns) {
          cursor.column = 0;
          NewLine(page, cursor);
        }
    }
  }
}

PaletteSnapshot Mode03DefaultPalette() {
  // Entry bits 5-0 are r g b R G B: the capital the 42 step, the small
  // letter the 21 step.
  PaletteSnapshot palette{};
  for (uint8_t e = 0; e < 64; ++e) {
    const auto level = [e](int high, int low) {
      // The high bit counts 2 and the low bit 1. Entry 14h, binary 010100, has bits 4 and 2 set:
      // red is level 2, or 42, green level 1, or 21, and blue 0, which makes brown.
      return kComponentLevels[((e >> high) & 1) * 2 + ((e >> low) & 1)];
    };
    palette.entry[e] = DacColor{level(2, 5), level(1, 4), level(0, 3)};
  }
  return palette;
}

// Off for frames 0 to 7, on for 8 to 15, then over again.
bool CursorShown(uint64_t frame) {
  return (frame % kCursorBlinkFrames) >= kCursorBlinkFrames / 2;
}

void Render(const uint8_t* page, const uint8_t* font, Cursor cursor, uint64_t frame,
            uint8_t* picture) {
  const bool cursorOn = CursorShown(frame);
  const bool blinkingShown = (frame % kCharacterBlinkFrames) < kCharacterBlinkFrames / 2;
  for (uint16_t row = 0; row < kRows; ++row) {
    for (uint16_t column = 0; column < kColumns; ++column) {
      const uint8_t* cell = page + (row * kColumns + column) * 2;
      const uint8_t character = cell[0];
      const uint8_t attribute = cell[1];
      // Three bits give eight backgrounds; the attribute's top bit is the blink flag.
      const uint8_t background = kColorToDacEntry[(attribute >> 4) & 0x07];
      const bool hidden = (attribute & kBlinkBit) && !blinkingShown;
      // A blinking character is hidden by drawing it in its background colour, for the second 16
      // of every 32 frames.
      const uint8_t foreground = hidden ? background : kColorToDacEntry[attribute & 0x0F];
      const bool ninthRepeats = character >= kFirstLineDrawing && character <= kLastLineDrawing;
      const bool cursorHere = cursorOn && row == cursor.row && column == cursor.column;
      for (uint16_t line = 0; line < kCellHeight; ++line) {
        uint8_t bits = font[character * kGlyphHeight + line];
        // The cursor's underline spans the whole cell, ninth column too.
        const bool cursorLine = cursorHere && line >= kCursorFirstLine && line <= kCursorLastLine;
        if (cursorLine) {
          bits = 0xFF;
        }
        uint8_t* out =
            picture + (uint32_t{row} * kCellHeight + line) * kDotsWide + column * kCellWidth;
        for (uint16_t x = 0; x < kGlyphWidth; ++x) {
          out[x] = (bits & (kGlyphLeftmostBit >> x)) ? foreground : background;
        }
        // The font has eight columns. For C0h to DFh the ninth copies the eighth, so that
        // horizontal lines join up between cells; other characters get a background gap.
        const bool ninthLit = cursorLine || (ninthRepeats && (bits & 1));
        out[kGlyphWidth] = ninthLit ? foreground : background;
      }
    }
  }
}

}  // namespace text
