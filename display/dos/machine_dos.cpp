// The advert's machine on a real PC under DOS, in real mode: each call is a
// port instruction, a store into display memory, or a BIOS or DOS call.
//
// The compiler takes DS = ES = SS (the .COM program's one segment): what
// changes ES restores it; display memory and the character set are reached
// through FS and GS, which it leaves alone. BIOS calls may clobber any
// general register, so those are listed, and EBP is saved by hand.

#include <cstdint>

#include "display/display.h"
#include "display/machine.h"

namespace {

inline uint32_t Near(uint16_t offset) {
  return offset;
}  // a 32-bit address, upper half 0

}  // namespace

uint8_t PortIn(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
  return value;
}

void PortOut(uint16_t port, uint8_t value) {
  asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port));
}

void DisableInterrupts() {
  asm volatile("cli" : : : "memory");
}

void EnableInterrupts() {
  asm volatile("sti" : : : "memory");
}

void FrameStoreByte(uint16_t offset, uint8_t value) {
  asm volatile("movw %w2, %%fs\n\tmovb %b1, %%fs:(%k0)"
               :
               : "r"(Near(offset)), "q"(value), "r"(uint16_t{kFrameBufferSegment})
               : "memory");
}

uint8_t FrameLoadByte(uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w2, %%fs\n\tmovb %%fs:(%k1), %b0"
               : "=q"(value)
               : "r"(Near(offset)), "r"(uint16_t{kFrameBufferSegment})
               : "memory");
  return value;
}

void FrameStoreWord(uint16_t offset, uint16_t value) {
  asm volatile("movw %w2, %%fs\n\tmovw %w1, %%fs:(%k0)"
               :
               : "r"(Near(offset)), "r"(value), "r"(uint16_t{kFrameBufferSegment})
               : "memory");
}

uint16_t FrameLoadWord(uint16_t offset) {
  uint16_t value;
  asm volatile("movw %w2, %%fs\n\tmovw %%fs:(%k1), %w0"
               : "=r"(value)
               : "r"(Near(offset)), "r"(uint16_t{kFrameBufferSegment})
               : "memory");
  return value;
}

uint8_t FarLoadByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w2, %%gs\n\tmovb %%gs:(%k1), %b0"
               : "=q"(value)
               : "r"(Near(offset)), "r"(segment)
               : "memory");
  return value;
}

void WriteStandardOutput(const uint8_t* bytes, uint16_t count) {
  // DOS write to handle 1; what it could not write is not the advert's concern.
  uint16_t ax = 0x4000;
  asm volatile("int $0x21"
               : "+a"(ax)
               : "b"(uint16_t{1}), "c"(count),
                 "d"(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(bytes)))
               : "cc", "memory");
}

void SetVideoMode(uint8_t mode) {
  uint16_t ax = mode;  // AH = 00h
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(ax)
               :
               : "ebx", "ecx", "edx", "esi", "edi", "cc", "memory");
}

FarAddress LocateFont() {
  uint16_t segment;
  uint16_t offset;
  asm volatile(
      "pushl %%ebp\n\t"
      "pushw %%es\n\t"
      "int $0x10\n\t"
      "movw %%es, %w0\n\t"
      "movw %%bp, %w1\n\t"
      "popw %%es\n\t"
      "popl %%ebp"
      : "=a"(segment), "=d"(offset)
      : "a"(uint16_t{0x1130}), "b"(uint16_t{0x0600})
      : "ecx", "esi", "edi", "cc", "memory");
  return FarAddress{segment, offset};
}
