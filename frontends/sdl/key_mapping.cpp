#include "frontends/sdl/key_mapping.h"

#include "frontends/keys/pc_keys.h"

// SDL numbers its scancodes as the USB HID keyboard page does.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_RETURN == 0x28 &&
              SDL_SCANCODE_KP_ENTER == 0x58 && SDL_SCANCODE_LCTRL == 0xE0);

bool PcKeyFor(SDL_Scancode host, uint8_t& scanCode, bool& extended, bool ctrlHeld) {
  const std::optional<PcKey> key = PcKeyForUsage(static_cast<uint16_t>(host), ctrlHeld);
  if (!key) {
    return false;
  }
  scanCode = key->scanCode;
  extended = key->extended;
  return true;
}
