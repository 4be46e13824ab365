// The display operations that are port accesses on every machine.

#include "display/display.h"

#include "display/machine.h"

FarAddress fontBase;

void WaitRetrace() {
  // A retrace already under way is let pass, so the caller always starts
  // at the beginning of one.
  while ((PortIn(kInputStatus1Port) & kVerticalRetraceBit) != 0) {
  }
  while ((PortIn(kInputStatus1Port) & kVerticalRetraceBit) == 0) {
  }
}

void SetColor(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  DisableInterrupts();
  PortOut(kDacWriteIndexPort, index);
  PortOut(kDacDataPort, red);
  PortOut(kDacDataPort, green);
  PortOut(kDacDataPort, blue);
  EnableInterrupts();
}

void GetColor(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  PortOut(kDacReadIndexPort, index);
  red = PortIn(kDacDataPort);
  green = PortIn(kDacDataPort);
  blue = PortIn(kDacDataPort);
}
