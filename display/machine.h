// What each machine the advert runs on provides underneath display.h: the
// processor's port instructions and interrupt flag, stores into display
// memory, far reads, and the DOS standard output.
//
// One implementation per machine: display/emulated/ for the host, where an
// emulated PC answers them, and display/dos/ for a real PC under DOS, where
// the instructions go to the hardware. The effects use these directly where the PC
// program went to the hardware itself: the palette cycle's guarded DAC
// reads, the band scrolls and every pixel store.

#pragma once

#include <cstddef>
#include <cstdint>

// VGA ports the advert touches.
constexpr uint16_t kDacReadIndexPort = 0x3C7;
constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;
constexpr uint16_t kInputStatus1Port = 0x3DA;
constexpr uint8_t kVerticalRetraceBit = 0x08;

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);

// cli and sti.
void DisableInterrupts();
void EnableInterrupts();

// Display memory at segment A000h, by offset. Words are little-endian, as
// the processor moves them.
void FrameStoreByte(uint16_t offset, uint8_t value);
uint8_t FrameLoadByte(uint16_t offset);
void FrameStoreWord(uint16_t offset, uint16_t value);
uint16_t FrameLoadWord(uint16_t offset);

// One byte at segment:offset, such as a row of the BIOS character set.
uint8_t FarLoadByte(uint16_t segment, uint16_t offset);

// DOS write to handle 1. What the system does with the bytes, and whether
// it fails, is not the caller's concern.
void WriteStandardOutput(const uint8_t* bytes, uint16_t count);
