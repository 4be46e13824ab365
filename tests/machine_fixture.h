// An emulated PC on the virtual clock, active for the advert's calls, with
// its standard output captured.

#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/emulated/emulated_pc.h"

class MachineTest : public ::testing::Test {
 protected:
  // Set in the body, once the members are built, because the callback writes to standardOutput,
  // the last one declared.
  MachineTest() {
    pc.SetStandardOutput([this](const uint8_t* bytes, size_t count) {
      standardOutput.append(reinterpret_cast<const char*>(bytes), count);
    });
  }

  // Rows lie one after another, so (5, 2) is byte 2 * kScreenWidth + 5; nothing checks the range.
  uint8_t Pixel(int x, int y) const { return pc.Pixels()[y * kScreenWidth + x]; }
  DacColor Entry(int e) const { return pc.Dac().Palette().entry[e]; }
  void SetEntry(int e, DacColor c) { SetColor(static_cast<uint8_t>(e), c.red, c.green, c.blue); }
  std::vector<uint8_t> FrameCopy() const {
    return std::vector<uint8_t>(pc.Pixels(), pc.Pixels() + kFrameBufferSize);
  }

  // The order of declaration matters: pc takes clock and active takes pc, so they must be built
  // downwards, and they are destroyed upwards.
  VirtualClock clock;
  EmulatedPc pc{clock};
  ActiveMachine active{pc};
  std::string standardOutput;
};

inline bool operator==(const DacColor& a, const DacColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

inline void PrintTo(const DacColor& c, std::ostream* os) {
  *os << "(" << int{c.red} << ", " << int{c.green} << ", " << int{c.blue} << ")";
}
