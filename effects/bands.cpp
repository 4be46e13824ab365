#include "effects/bands.h"

#include "display/display.h"
#include "display/machine.h"

// The advert's program-wide state, by design, as a PC program keeps it in
// its data for the whole run: the bounce, which the run sets (bands.h),
// and the glyph row and the upper band's pass that AdvanceColumn counts
// in, which no other file reads.
int16_t bounceOffset;
int16_t bounceStep;
uint16_t glyphRow;
uint16_t upperPass;

namespace {

constexpr uint16_t kRightmostColumn = kScreenWidth - 1;
constexpr uint16_t kWordsPerRowMove = 159;  // columns 1..318 onto 0..317
constexpr uint8_t kBlack = 0;

// The lettering's colour: a diagonal through the ramp's entries 48 to 70,
// following the glyph's own row and column, never the screen row.
constexpr uint8_t kLetteringTopLeftEntry = 70;

// The bounce walks back and forth, turning only once it has passed these.
constexpr int16_t kBounceLowestBeforeTurn = 0;
constexpr int16_t kBounceHighestBeforeTurn = 2;

uint16_t PixelOffset(uint16_t x, uint16_t y) {
  return static_cast<uint16_t>(y * kScreenWidth + x);
}

void ScrollBand(uint16_t firstRow) {
  // The 16 rows move in one go, with nothing let in between.
  DisableInterrupts();
  for (uint16_t row = 0; row <= kBandRows - 1; ++row) {
    const uint16_t start = PixelOffset(0, firstRow + row);
    // Source and destination overlap by all but one byte; rising addresses
    // make that safe.
    for (uint16_t word = 0; word <= kWordsPerRowMove - 1; ++word) {
      const uint16_t to = static_cast<uint16_t>(start + 2 * word);
      FrameStoreWord(to, FrameLoadWord(static_cast<uint16_t>(to + 1)));
    }
    FrameStoreByte(start + kRightmostColumn - 1, FrameLoadByte(start + kRightmostColumn));
    FrameStoreByte(start + kRightmostColumn, kBlack);
  }
  EnableInterrupts();
}

// Whether glyph `code` has a pixel in row `row`, column `column`.
bool GlyphHasPixel(uint8_t code, uint16_t row, uint16_t column) {
  const uint16_t rowBits = FarLoadByte(
      fontBase.segment, static_cast<uint16_t>(fontBase.offset + code * kGlyphHeight + row));
  return ((rowBits << column) & 0x80) != 0;
}

uint8_t LetteringEntry(uint16_t row, uint16_t column) {
  return static_cast<uint8_t>(kLetteringTopLeftEntry - row - column);
}

}  // namespace

void ScrollLowerBand() {
  ScrollBand(kLowerBandFirstRow);
}

void ScrollUpperBand() {
  ScrollBand(kUpperBandFirstRow);
}

void AdvanceColumn(uint8_t lowerCode, uint8_t upperCode, uint16_t columnBit) {
  // Lower band: paint where the glyph is empty, so the letters stay dark.
  for (glyphRow = 0; glyphRow <= kGlyphHeight - 1; ++glyphRow) {
    if (!GlyphHasPixel(lowerCode, glyphRow, columnBit)) {
      FrameStoreByte(PixelOffset(kRightmostColumn, kLowerBandFirstRow + glyphRow),
                     LetteringEntry(glyphRow, columnBit));
    }
  }
  ScrollLowerBand();

  // The offsets run 1, 2, 3, 2, 1, 0, -1, 0 and repeat: one glyph's width.
  bounceOffset = static_cast<int16_t>(bounceOffset + bounceStep);
  if (bounceOffset > kBounceHighestBeforeTurn || bounceOffset < kBounceLowestBeforeTurn) {
    bounceStep = static_cast<int16_t>(-bounceStep);
  }

  // Upper band: each glyph column twice, both at the same offset, for
  // double-width letters. Rows painted outside 60..75 are never scrolled.
  for (upperPass = 0; upperPass <= 1; ++upperPass) {
    for (glyphRow = 0; glyphRow <= kGlyphHeight - 1; ++glyphRow) {
      if (GlyphHasPixel(upperCode, glyphRow, columnBit)) {
        const uint16_t y = static_cast<uint16_t>(kUpperBandFirstRow + bounceOffset + glyphRow);
        FrameStoreByte(PixelOffset(kRightmostColumn, y), LetteringEntry(glyphRow, columnBit));
      }
    }
    ScrollUpperBand();
  }
}
