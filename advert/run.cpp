#include <cstdint>

#include "advert/advert.h"
#include "advert/messages.h"
#include "display/display.h"
#include "display/machine.h"
#include "effects/backdrop.h"
#include "effects/bands.h"
#include "effects/fade_out.h"
#include "effects/palette_cycle.h"

// The advert's program-wide state, by design, as a PC program keeps it in
// its data for the whole run: the position in the messages (1-based) and
// the glyph column (0 to 7). No other file reads them.
uint16_t charIndex;
uint16_t columnBit;

namespace {

constexpr uint16_t kLastColumnBit = kGlyphWidth - 1;
constexpr uint8_t kLineEnd[] = {0x0D, 0x0A};

void WriteLine(const Text& line) {
  WriteStandardOutput(reinterpret_cast<const uint8_t*>(line.chars), line.length);
  WriteStandardOutput(kLineEnd, sizeof kLineEnd);
}

}  // namespace

void StartAdvert() {
  BuildMessages();
  SetVideoMode(kGraphicsMode);
  bounceOffset = 0;
  bounceStep = 1;
  fontBase = LocateFont();
  SetColorRamp();
  ShowBackdrop();
}

void ScrollUntilKey() {
  // A key ends the loops only after the column step it arrived in; nothing
  // is reset between passes, so the picture runs on without a seam.
  do {
    const uint16_t length = lowerMessage[0];
    for (charIndex = 1; charIndex <= length; ++charIndex) {
      for (columnBit = 0; columnBit <= kLastColumnBit; ++columnBit) {
        AdvanceColumn(lowerMessage[charIndex], upperMessage[charIndex], columnBit);
        CyclePalette();
        if (KeyPending()) {
          charIndex = length;
          columnBit = kLastColumnBit;
        }
      }
    }
  } while (!KeyPending());
}

void WindDownAdvert() {
  ReadKey();
  FadeOut();
  SetVideoMode(kTextMode);
  WriteLine(LineText(advertTexts.closingLine1));
  WriteLine(LineText(advertTexts.closingLine2));
}

void RunAdvert() {
  StartAdvert();
  ScrollUntilKey();
  WindDownAdvert();
}
