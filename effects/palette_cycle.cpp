#include "effects/palette_cycle.h"

#include <cstdint>

#include "display/display.h"
#include "display/machine.h"
#include "effects/backdrop.h"

// The advert's program-wide state, by design, as a PC program keeps it in
// its data for the whole run: the entry put aside while the others move
// down, and the entry the rotation has reached. No other file reads them.
DacColor savedColor;
uint16_t cycleIndex;

namespace {

DacColor cycleScratch;

// A DAC read guarded against interrupts, index write and all three reads.
void ReadEntryGuarded(uint8_t index, DacColor& color) {
  DisableInterrupts();
  PortOut(kDacReadIndexPort, index);
  color.red = PortIn(kDacDataPort);
  color.green = PortIn(kDacDataPort);
  color.blue = PortIn(kDacDataPort);
  EnableInterrupts();
}

}  // namespace

void CyclePalette() {
  ReadEntryGuarded(kRampFirstEntry, savedColor);
  for (cycleIndex = kRampFirstEntry + 1; cycleIndex <= kRampLastEntry; ++cycleIndex) {
    ReadEntryGuarded(static_cast<uint8_t>(cycleIndex), cycleScratch);
    SetColor(static_cast<uint8_t>(cycleIndex - 1), cycleScratch.red, cycleScratch.green,
             cycleScratch.blue);
  }
  // Until this retrace begins, entries 69 and 70 show the same colour.
  WaitRetrace();
  SetColor(kRampLastEntry, savedColor.red, savedColor.green, savedColor.blue);
}
