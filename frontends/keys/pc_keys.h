// What the PC keyboard would have sent for a key of the host's keyboard:
// one table for every front end that has keys. The window names a key by
// its USB HID usage (SDL's scancodes are those), the web page by the
// browser's KeyboardEvent.code; both rows lead to the same scan code.

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A set-1 scan code, and whether the keyboard sends E0h before it.
struct PcKey {
  uint8_t scanCode;
  bool extended;
};

// Nothing when the PC's keyboard has no such key. With Ctrl held, Pause
// is Break, as the keyboard itself sends it.
std::optional<PcKey> PcKeyForUsage(uint16_t usage, bool ctrlHeld);
std::optional<PcKey> PcKeyForCode(std::string_view code, bool ctrlHeld);
