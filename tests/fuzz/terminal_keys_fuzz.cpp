// The terminal's key reader: any bytes, in any pieces, make presses each
// followed by its release, and nothing is held back after the last.

#include <algorithm>

#include "frontends/keys/terminal_keys.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  // The first byte says where the bytes are cut, as reads would cut them.
  const size_t piece = data[0] % 16 + 1;
  TerminalKeyReader reader;
  std::vector<KeyEvent> events;
  for (size_t at = 1; at < size; at += piece) {
    reader.Feed(data + at, std::min(piece, size - at), events);
  }
  reader.Flush(events);
  int held = 0;
  for (const KeyEvent& e : events) {
    held += e.pressed ? 1 : -1;
    MustHold(held >= 0, "no release before its press");
  }
  MustHold(held == 0, "every key released");
  return 0;
}
