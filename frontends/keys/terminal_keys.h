// What a terminal sends for keys, turned into the PC keyboard's presses:
// bytes and escape sequences to set 1 scan codes, with Shift, Ctrl or Alt
// pressed around them where the byte says so. A terminal cannot send a
// lone modifier or a release, so each key arrives as a press and its
// release.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display/emulated/keyboard_bios.h"

class TerminalKeyReader {
 public:
  // Takes what the terminal sent and appends the key events it makes. An
  // escape at the very end is held back: it may begin a sequence.
  void Feed(const uint8_t* bytes, size_t count, std::vector<KeyEvent>& events);
  // Nothing more came: an escape held back was the Esc key.
  void Flush(std::vector<KeyEvent>& events);

 private:
  std::string pending_;
};
