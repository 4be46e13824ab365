// The emulated VGA DAC: 256 palette entries of three 6-bit components.
//
// Ports:
//   3C8h write  write index: the entry the next data writes go to; the
//               component sequence restarts at red.
//   3C7h write  read index: the entry the next data reads come from; the
//               sequence restarts at red.
//   3C9h write  data: red, green, blue of the write entry, in that order;
//               the low 6 bits are kept; after blue, the next entry.
//   3C9h read   data: red, green, blue of the read entry, in that order;
//               after blue, the next entry.
// Reads and writes keep separate indices and sequences. Entry 255 steps on
// to entry 0.

#pragma once

#include <cstdint>

#include "display/display.h"

// A 6-bit DAC level as the 8-bit level a host display takes, 63 becoming 255.
inline uint8_t DacLevelTo8Bit(uint8_t level) {
  return static_cast<uint8_t>((level << 2) | (level >> 4));
}

class VgaDac {
 public:
  void SetWriteIndex(uint8_t index);
  void SetReadIndex(uint8_t index);
  void WriteData(uint8_t value);
  uint8_t ReadData();

  // The whole palette, for the display and for a mode switch.
  const PaletteSnapshot& Palette() const { return palette_; }
  void LoadPalette(const PaletteSnapshot& palette);

 private:
  PaletteSnapshot palette_{};
  uint8_t writeIndex_ = 0;
  uint8_t writeComponent_ = 0;
  uint8_t readIndex_ = 0;
  uint8_t readComponent_ = 0;
};
