// The advert's view of the display and the keyboard.
//
// Everything the run and the effects know about the PC is in this header:
// the layout of a palette entry, of the mode 13h frame buffer and of the
// 8 x 16 character set, and the seven operations below. Three of them
// (SetColor, GetColor, WaitRetrace) are written once, in display.cpp, on top
// of the port accesses of machine.h; the other four are one BIOS call each
// and come with the machine the program is built for. The run (advert/)
// calls the mode, character set and keyboard operations; the effects
// (effects/) wait for the retrace and read and write the palette.
//
// Only <cstdint> and <cstddef> may be used here: the same code is built for
// the emulated PC on the host and for a real PC under DOS.

#pragma once

#include <cstddef>
#include <cstdint>

// One palette entry as the VGA DAC holds it. The DAC keeps the low 6 bits
// of each component, so 63 is full intensity.
struct DacColor {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

constexpr uint16_t kPaletteEntries = 256;
constexpr uint8_t kDacComponentMask = 0x3F;

struct PaletteSnapshot {
  DacColor entry[kPaletteEntries];
};
static_assert(sizeof(PaletteSnapshot) == 3 * kPaletteEntries, "entries are packed, red first");

// BIOS video modes the advert uses.
constexpr uint8_t kGraphicsMode = 0x13;  // 320 x 200, 256 colours
constexpr uint8_t kTextMode = 0x03;      // 80 x 25 colour text

// The display memory of mode 13h: one palette index per pixel, row-major,
// pixel (x, y) at offset y * 320 + x of segment A000h.
constexpr uint16_t kScreenWidth = 320;
constexpr uint16_t kScreenHeight = 200;
constexpr uint16_t kFrameBufferSize = 64000;
constexpr uint16_t kFrameBufferSegment = 0xA000;
using FrameBuffer = uint8_t[kFrameBufferSize];

// The 8 x 16 character set: 256 glyphs in code-page 437 order, 16 bytes
// each, top row first; bit 80h of a row byte is its leftmost pixel.
constexpr uint16_t kGlyphCount = 256;
constexpr uint16_t kGlyphHeight = 16;
constexpr uint16_t kGlyphWidth = 8;
constexpr uint16_t kGlyphTableSize = kGlyphCount * kGlyphHeight;
using GlyphTable = uint8_t[kGlyphTableSize];

// A real-mode far address.
struct FarAddress {
  uint16_t segment;
  uint16_t offset;
};

// Where the character set is, as LocateFont found it. Set once by the run.
extern FarAddress fontBase;

// Switches the BIOS video mode; the display is cleared and the mode's
// default palette loaded (entry 0 of mode 13h is black).
void SetVideoMode(uint8_t mode);

// Returns where the BIOS keeps the 8 x 16 character set.
FarAddress LocateFont();

// Returns at the start of the next vertical retrace; called during one, it
// first lets that one end. The program's only clock.
void WaitRetrace();

// Writes one palette entry with interrupts disabled; returns with them
// enabled whatever they were on entry. Every palette write goes through it.
void SetColor(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);

// Reads one palette entry back. Leaves the interrupt flag alone.
void GetColor(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);

// True when a key is waiting in the keyboard buffer; the key stays there.
bool KeyPending();

// Takes the oldest key from the keyboard buffer, waiting for one if there is
// none.
void ReadKey();
