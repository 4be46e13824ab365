/*
 * Drives the emulated DAC through its index and data calls and looks at the palette that results.
 * Each entry takes three data calls, red, green and blue, and the place within the three is part
 * of the state under test.
 */
#include <gtest/gtest.h>

#include "display/emulated/vga_dac.h"

TEST(VgaDac, WritesRedGreenBlueThenStepsToTheNextEntry) {
  VgaDac dac;
  dac.SetWriteIndex(254);
  // Nine values fill three entries: 1 to 3 go to 254, 4 to 6 to 255 and 7 to 9 to 0.
  for (uint8_t v : {1, 2, 3, 4, 5, 6, 7, 8, 9}) {
    dac.WriteData(v);
  }
  const PaletteSnapshot& p = dac.Palette();
  EXPECT_EQ(p.entry[254].red, 1);
  EXPECT_EQ(p.entry[254].blue, 3);
  EXPECT_EQ(p.entry[255].green, 5);
  EXPECT_EQ(p.entry[0].red, 7);  // 255 steps on to 0
  EXPECT_EQ(p.entry[0].blue, 9);
}

// 64 is 40h, whose low six bits are 0, while FFh keeps 3Fh, which is 63.
TEST(VgaDac, KeepsTheLowSixBitsOfAWrite) {
  VgaDac dac;
  dac.SetWriteIndex(10);
  dac.WriteData(64);
  dac.WriteData(0xFF);
  dac.WriteData(63);
  EXPECT_EQ(dac.Palette().entry[10].red, 0);
  EXPECT_EQ(dac.Palette().entry[10].green, 63);
  EXPECT_EQ(dac.Palette().entry[10].blue, 63);
}

TEST(VgaDac, ReadsHaveTheirOwnIndexAndSequence) {
  VgaDac dac;
  PaletteSnapshot p{};
  p.entry[5] = {11, 12, 13};
  p.entry[6] = {21, 22, 23};
  dac.LoadPalette(p);
  dac.SetReadIndex(5);
  EXPECT_EQ(dac.ReadData(), 11);
  dac.SetWriteIndex(100);  // does not disturb the read sequence
  dac.WriteData(1);
  EXPECT_EQ(dac.ReadData(), 12);
  EXPECT_EQ(dac.ReadData(), 13);
  EXPECT_EQ(dac.ReadData(), 21);
  // Without this the next read would be entry 6's green, 22.
  dac.SetReadIndex(6);  // a new index restarts at red
  EXPECT_EQ(dac.ReadData(), 21);
}

// Entry 3 gets its red only. That value counts at once, and the next write is entry 4's red, not
// the green still owed to entry 3.
TEST(VgaDac, ANewWriteIndexRestartsAtRed) {
  VgaDac dac;
  dac.SetWriteIndex(3);
  dac.WriteData(9);
  dac.SetWriteIndex(4);
  dac.WriteData(1);
  dac.WriteData(2);
  dac.WriteData(3);
  EXPECT_EQ(dac.Palette().entry[3].red, 9);
  EXPECT_EQ(dac.Palette().entry[3].green, 0);
  EXPECT_EQ(dac.Palette().entry[4].red, 1);
  EXPECT_EQ(dac.Palette().entry[4].blue, 3);
}
