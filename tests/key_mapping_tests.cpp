/*
 * Checks how SDL scancodes become the codes of a PC keyboard, one host key at a time. PcKeyFor
 * returns whether the key is known and gives the scan code and the extended flag through its other
 * arguments.
 */
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include "frontends/sdl/key_mapping.h"

TEST(KeyMapping, HostKeysBecomeWhatThePcKeyboardSends) {
  struct Case {
    SDL_Scancode host;
    bool known;
    uint8_t scanCode;
    // Tells apart keys that share a scan code: Left and keypad 4 are both 4Bh, Enter and keypad
    // Enter both 1Ch.
    bool extended;
  } cases[] = {
      {SDL_SCANCODE_A, true, 0x1E, false},      {SDL_SCANCODE_Z, true, 0x2C, false},
      {SDL_SCANCODE_0, true, 0x0B, false},      {SDL_SCANCODE_ESCAPE, true, 0x01, false},
      {SDL_SCANCODE_RETURN, true, 0x1C, false}, {SDL_SCANCODE_KP_ENTER, true, 0x1C, true},
      {SDL_SCANCODE_LEFT, true, 0x4B, true},    {SDL_SCANCODE_KP_4, true, 0x4B, false},
      {SDL_SCANCODE_LSHIFT, true, 0x2A, false}, {SDL_SCANCODE_RCTRL, true, 0x1D, true},
      {SDL_SCANCODE_RALT, true, 0x38, true},    {SDL_SCANCODE_F10, true, 0x44, false},
      {SDL_SCANCODE_F12, true, 0x58, false},    {SDL_SCANCODE_GRAVE, true, 0x29, false},
      {SDL_SCANCODE_PAUSE, true, 0x45, true},   {SDL_SCANCODE_PRINTSCREEN, true, 0x37, true},
      {SDL_SCANCODE_SYSREQ, true, 0x54, false}, {SDL_SCANCODE_MUTE, false, 0, false},
      {SDL_SCANCODE_F13, false, 0, false},
  };
  for (const Case& c : cases) {
    uint8_t scan = 0;
    bool extended = false;
    ASSERT_EQ(PcKeyFor(c.host, scan, extended), c.known) << SDL_GetScancodeName(c.host);
    // For an unknown key only the return value counts; the zeros in its row are not compared.
    if (c.known) {
      EXPECT_EQ(scan, c.scanCode) << SDL_GetScancodeName(c.host);
      EXPECT_EQ(extended, c.extended) << SDL_GetScancodeName(c.host);
    }
  }
}
