/*
 * Checks the built-in character set and the font read through the address the emulated BIOS
 * reports. Glyph g starts at byte g * 16, one byte to a row from the top, in the table and in far
 * memory alike.
 */
#include <gtest/gtest.h>

#include "display/emulated/font_8x16.h"
#include "machine_fixture.h"

TEST(Font, IsTheCodePage437SetWithAnEmptyGlyph0) {
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(kBuiltinFont8x16[r], 0) << "glyph 0 row " << r;
  }
  const uint8_t capitalA[16] = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                                0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(kBuiltinFont8x16['A' * 16 + r], capitalA[r]) << "'A' row " << r;
  }
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(kBuiltinFont8x16[0xDB * 16 + r], 0xFF) << "full block row " << r;
  }
}

using FontLocation = MachineTest;

TEST_F(FontLocation, TheBiosCharacterSetIsReadAtTheAddressItReports) {
  const FarAddress base = LocateFont();
  for (int g : {0, int{'A'}, 0xAD, 0xFF}) {
    for (int r = 0; r < 16; ++r) {
      ASSERT_EQ(pc.FarLoad(base.segment, static_cast<uint16_t>(base.offset + g * 16 + r)),
                kBuiltinFont8x16[g * 16 + r]);
    }
  }
}

TEST(FontLocationRom, AnotherCharacterSetAndPaletteCanBeFitted) {
  PcRom rom = PcRom::Builtin();
  // Row 3 of the built-in 'A' is 38h, so 81h can only come from this change. It is made before
  // EmulatedPc is handed the ROM.
  rom.font['A' * 16 + 3] = 0x81;
  rom.defaultPalette.entry[1] = {1, 2, 3};
  VirtualClock clock;
  EmulatedPc pc(clock, rom);
  ActiveMachine active(pc);
  SetVideoMode(kGraphicsMode);
  const FarAddress base = LocateFont();
  EXPECT_EQ(pc.FarLoad(base.segment, static_cast<uint16_t>(base.offset + 'A' * 16 + 3)), 0x81);
  EXPECT_EQ(pc.Dac().Palette().entry[1].blue, 3);
}
