/*
 * Keeps the palette behind the DAC ports, with separate read and write positions, each an entry
 * index plus a component counter that runs 0, 1, 2.
 */
#include "display/emulated/vga_dac.h"

namespace {

uint8_t& Component(DacColor& color, uint8_t which) {
  if (which == 0) {
    return color.red;
  }
  if (which == 1) {
    return color.green;
  }
  return color.blue;
}

}  // namespace

void VgaDac::SetWriteIndex(uint8_t index) {
  writeIndex_ = index;
  writeComponent_ = 0;
}

void VgaDac::SetReadIndex(uint8_t index) {
  readIndex_ = index;
  readComponent_ = 0;
}

void VgaDac::WriteData(uint8_t value) {
  Component(palette_.entry[writeIndex_], writeComponent_) = value & kDacComponentMask;
  if (++writeComponent_ == 3) {
    writeComponent_ = 0;
    // The uint8_t index wraps by itself, 255 + 1 giving 0.
    ++writeIndex_;
  }
}

uint8_t VgaDac::ReadData() {
  const uint8_t value = Component(palette_.entry[readIndex_], readComponent_);
  if (++readComponent_ == 3) {
    readComponent_ = 0;
    ++readIndex_;
  }
  return value;
}

// Leaves both positions alone, so a half-finished triple carries on in the new palette.
void VgaDac::LoadPalette(const PaletteSnapshot& palette) {
  palette_ = palette;
}
