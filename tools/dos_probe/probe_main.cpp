// PROBE.COM N: the advert's start-up and then N column steps on a real PC
// (or an emulator of one), and what they left, into PN.BIN: the 64,000
// bytes of display memory, the 768 bytes of palette (6-bit, entry 0 first,
// red, green, blue), the BIOS's 4,096-byte 8 x 16 character set, and the
// 768 bytes of the palette the BIOS loads with mode 13h. The emulated PC,
// given that character set and palette, must arrive at the same picture.

#include <cstdint>

#include "advert/advert.h"
#include "display/display.h"

extern uint32_t probeSteps;

namespace {

constexpr uint16_t kCommandTail = 0x80;  // in the program segment prefix

// A byte of the program segment prefix, at the start of the one segment.
uint8_t PrefixByte(uint16_t offset) {
  uint8_t value;
  asm volatile("movb (%k1), %b0" : "=q"(value) : "r"(static_cast<uint32_t>(offset)) : "memory");
  return value;
}

uint16_t CreateFile(const char* name) {
  uint16_t ax = 0x3C00;
  asm volatile("int $0x21"
               : "+a"(ax)
               : "c"(uint16_t{0}), "d"(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name)))
               : "cc", "memory");
  return ax;
}

// Writes count bytes from segment:offset, with DS pointed there meanwhile.
void WriteFar(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
  uint16_t ax = 0x4000;
  asm volatile("pushw %%ds\n\tmovw %w4, %%ds\n\tint $0x21\n\tpopw %%ds"
               : "+a"(ax)
               : "b"(handle), "c"(count), "d"(offset), "r"(segment)
               : "cc", "memory");
}

uint16_t DataSegment() {
  uint16_t ds;
  asm volatile("movw %%ds, %w0" : "=r"(ds));
  return ds;
}

void WritePalette(uint16_t handle) {
  static uint8_t palette[3 * kPaletteEntries];
  for (uint16_t e = 0; e < kPaletteEntries; ++e) {
    GetColor(static_cast<uint8_t>(e), palette[3 * e], palette[3 * e + 1], palette[3 * e + 2]);
  }
  WriteFar(handle, DataSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(palette)),
           sizeof palette);
}

void CloseFile(uint16_t handle) {
  uint16_t ax = 0x3E00;
  asm volatile("int $0x21" : "+a"(ax) : "b"(handle) : "cc", "memory");
}

}  // namespace

int main() {
  // The step count from the command tail, and the file name from it.
  char name[16] = {'P'};
  uint16_t length = 1;
  const uint8_t tailLength = PrefixByte(kCommandTail);
  for (uint16_t i = 1; i <= tailLength && length < 9; ++i) {
    const uint8_t c = PrefixByte(static_cast<uint16_t>(kCommandTail + i));
    if (c >= '0' && c <= '9') {
      probeSteps = probeSteps * 10 + (c - '0');
      name[length++] = static_cast<char>(c);
    }
  }
  if (length == 1) {
    name[length++] = '0';
  }
  const char ending[] = ".BIN";
  for (char c : ending) {
    name[length++] = c;
  }

  StartAdvert();
  if (probeSteps > 0) {
    ScrollUntilKey();
  }
  const uint16_t handle = CreateFile(name);
  WriteFar(handle, kFrameBufferSegment, 0, kFrameBufferSize);
  WritePalette(handle);
  WriteFar(handle, fontBase.segment, fontBase.offset, kGlyphTableSize);
  SetVideoMode(kGraphicsMode);  // for its default palette
  WritePalette(handle);
  CloseFile(handle);
  SetVideoMode(kTextMode);
  return 0;
}
