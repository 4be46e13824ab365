// The keyboard through the BIOS, interrupt 16h.

#include <cstdint>

#include "display/display.h"

bool KeyPending() {
  uint16_t ax = 0x0100;
  uint8_t empty;
  asm volatile("int $0x16\n\tsetz %b1" : "+a"(ax), "=q"(empty) : : "cc");
  return empty == 0;
}

void ReadKey() {
  uint16_t ax = 0x0000;
  asm volatile("int $0x16" : "+a"(ax) : : "cc");
}
