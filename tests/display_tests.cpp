// How the display operations reach the hardware.

#include <gtest/gtest.h>

#include <vector>

#include "advert/advert.h"
#include "display/machine.h"
#include "effects/backdrop.h"
#include "effects/fade_out.h"
#include "effects/palette_cycle.h"
#include "machine_fixture.h"

namespace {

// Checks the display operations by the port accesses they cause as well as by their results. The
// fixture appends each access the emulated machine reports to one list, in order of arrival, with
// its port, value, direction and interrupt state. Tests that count or index accesses clear the
// list first, unless they want the whole run. The last two tests look at display memory and the
// palette instead.
class PortTrace : public MachineTest {
 protected:
  PortTrace() {
    pc.SetPortObserver([this](const PortAccess& a) { accesses.push_back(a); });
  }
  std::vector<PortAccess> accesses;
};

bool IsDac(uint16_t port) {
  return port == kDacReadIndexPort || port == kDacWriteIndexPort || port == kDacDataPort;
}

}  // namespace

TEST_F(PortTrace, SetColorWritesIndexAndComponentsWithInterruptsDisabled) {
  for (bool enabledBefore : {true, false}) {
    accesses.clear();
    if (!enabledBefore) {
      DisableInterrupts();
    }
    // SetColor ends with interrupts enabled whatever it found, so a caller that had disabled them
    // is no longer guarded afterwards.
    SetColor(200, 1, 2, 3);
    EXPECT_TRUE(pc.InterruptsEnabled()) << "entered with interrupts " << enabledBefore;
    ASSERT_EQ(accesses.size(), 4u);
    const uint16_t ports[] = {kDacWriteIndexPort, kDacDataPort, kDacDataPort, kDacDataPort};
    const uint8_t values[] = {200, 1, 2, 3};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(accesses[i].port, ports[i]);
      EXPECT_EQ(accesses[i].value, values[i]);
      EXPECT_TRUE(accesses[i].write);
      EXPECT_FALSE(accesses[i].interruptsEnabled);
    }
  }
}

TEST_F(PortTrace, GetColorLeavesTheInterruptFlagAlone) {
  SetColor(9, 10, 20, 30);
  for (bool enabled : {true, false}) {
    enabled ? EnableInterrupts() : DisableInterrupts();
    uint8_t r = 0, g = 0, b = 0;
    GetColor(9, r, g, b);
    EXPECT_EQ(pc.InterruptsEnabled(), enabled);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
  }
}

TEST_F(PortTrace, EveryPaletteWriteOfTheRunAndEveryCycleReadIsGuarded) {
  SetVideoMode(kGraphicsMode);
  SetColorRamp();
  ShowBackdrop();
  CyclePalette();
  FadeOut();
  // Counted per component, three to an entry: 33,112 entries make 99,336 writes. The mode switch
  // has no share in that sum, so its palette load must not show as data port writes.
  size_t writes = 0, guardedReads = 0;
  uint16_t lastIndexPort = 0;
  for (const PortAccess& a : accesses) {
    // Reads and writes share the data port, so only the index port written last tells which kind
    // of sequence a data access belongs to.
    if (a.write && (a.port == kDacWriteIndexPort || a.port == kDacReadIndexPort)) {
      lastIndexPort = a.port;
    }
    if (a.write && a.port == kDacDataPort) {
      ++writes;
      ASSERT_FALSE(a.interruptsEnabled) << "a palette write with interrupts enabled";
    }
    if (!a.write && a.port == kDacDataPort && !a.interruptsEnabled) {
      ASSERT_EQ(lastIndexPort, kDacReadIndexPort);
      ++guardedReads;
    }
  }
  // Ramp 44 entries, blackout 256, fade-in 64 x 256, cycle 44, fade-out 64 x 256.
  EXPECT_EQ(writes, 3u * (44 + 256 + 64 * 256 + 44 + 64 * 256));
  EXPECT_EQ(guardedReads, 3u * 44);  // the cycle's 44 reads, and only those
}

TEST_F(PortTrace, ACycleReadIndexWriteAndItsThreeReadsAreOneGuardedStretch) {
  SetVideoMode(kGraphicsMode);
  SetColorRamp();
  accesses.clear();
  CyclePalette();
  for (size_t i = 0; i < accesses.size(); ++i) {
    if (accesses[i].write && accesses[i].port == kDacReadIndexPort) {
      // The index write and the three component reads take places i to i + 3.
      ASSERT_LT(i + 3, accesses.size());
      for (size_t j = i; j <= i + 3; ++j) {
        EXPECT_FALSE(accesses[j].interruptsEnabled) << "access " << j;
        EXPECT_TRUE(IsDac(accesses[j].port));
      }
    }
  }
  EXPECT_TRUE(pc.InterruptsEnabled());
}

TEST_F(PortTrace, ModeSwitchesClearTheScreenAndLoadTheDefaultPalette) {
  SetVideoMode(kGraphicsMode);
  pc.GraphicsMemory()[12345] = 7;
  SetColor(0, 63, 63, 63);
  // Setting the same mode again must still clear the pixel and the white entry 0 left above.
  SetVideoMode(kGraphicsMode);
  EXPECT_EQ(Pixel(345, 38), 0);
  EXPECT_EQ(Entry(0), (DacColor{0, 0, 0}));
  for (int i = 0; i < kFrameBufferSize; ++i) {
    ASSERT_EQ(pc.Pixels()[i], 0) << i;
  }
  SetVideoMode(kTextMode);
  EXPECT_EQ(pc.Mode(), kTextMode);
  // 80 x 25 cells of two bytes: a space, then attribute 07h, light grey on black.
  for (uint16_t i = 0; i < 4000; i += 2) {
    ASSERT_EQ(pc.FarLoad(0xB800, i), ' ');
    ASSERT_EQ(pc.FarLoad(0xB800, i + 1), 0x07);
  }
}

TEST_F(PortTrace, WordStoresAreLittleEndianAndFarReadsSeeTheDisplayMemory) {
  FrameStoreWord(100, 0x1234);
  EXPECT_EQ(FrameLoadByte(100), 0x34);
  EXPECT_EQ(FrameLoadByte(101), 0x12);
  EXPECT_EQ(FrameLoadWord(100), 0x1234);
  EXPECT_EQ(FarLoadByte(0xA000, 101), 0x12);
  // A006:0005 is A0060h + 5 = A0065h, which is also A000:0065, offset 101.
  EXPECT_EQ(FarLoadByte(0xA006, 5), 0x12);  // the same byte through another segment
}
