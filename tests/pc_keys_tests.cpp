/*
 * Checks the two ways a host key becomes a PC keyboard's scan code: by its usage number, as SDL
 * gives it, and by the key name a browser reports. The first test compares the usage lookup with
 * written-out codes. The second does the same for the names, then looks up the matching SDL key as
 * well, so that the two lookups cannot drift apart.
 */
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include "display/emulated/keyboard_bios.h"
#include "frontends/keys/pc_keys.h"

TEST(PcKeys, HostKeysBecomeWhatThePcKeyboardSends) {
  // Some keys share a scan code and differ only in the extended flag: Return and keypad Enter are
  // both 0x1C, the left arrow and keypad 4 both 0x4B. Where known is false, the last two fields
  // are not compared.
  struct Case {
    SDL_Scancode host;
    bool known;
    uint8_t scanCode;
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
    // SDL numbers its scancodes by the USB keyboard usages, so the cast alone gives the number to
    // look up. The second argument says whether Ctrl is held.
    const std::optional<PcKey> key = PcKeyForUsage(static_cast<uint16_t>(c.host), false);
    ASSERT_EQ(key.has_value(), c.known) << SDL_GetScancodeName(c.host);
    if (key) {
      EXPECT_EQ(key->scanCode, c.scanCode) << SDL_GetScancodeName(c.host);
      EXPECT_EQ(key->extended, c.extended) << SDL_GetScancodeName(c.host);
    }
  }
}

TEST(PcKeys, TheBrowsersKeyNamesLeadToTheSameScanCodes) {
  // Ctrl matters for Pause, which appears twice: without it the key gives kPauseKeyPress, with it
  // kBreakKeyPress.
  struct Case {
    const char* code;
    bool ctrl;
    SDL_Scancode sameAs;  // SDL_SCANCODE_UNKNOWN: no PC key
    uint8_t scanCode;
    bool extended;
  } cases[] = {
      {"KeyA", false, SDL_SCANCODE_A, 0x1E, false},
      {"Digit0", false, SDL_SCANCODE_0, 0x0B, false},
      {"Space", false, SDL_SCANCODE_SPACE, 0x39, false},
      {"NumpadEnter", false, SDL_SCANCODE_KP_ENTER, 0x1C, true},
      {"ArrowLeft", false, SDL_SCANCODE_LEFT, 0x4B, true},
      {"Numpad4", false, SDL_SCANCODE_KP_4, 0x4B, false},
      {"IntlBackslash", false, SDL_SCANCODE_NONUSBACKSLASH, 0x56, false},
      {"ContextMenu", false, SDL_SCANCODE_APPLICATION, 0x5D, true},
      {"Pause", false, SDL_SCANCODE_PAUSE, kPauseKeyPress.scanCode, kPauseKeyPress.extended},
      {"Pause", true, SDL_SCANCODE_PAUSE, kBreakKeyPress.scanCode, kBreakKeyPress.extended},
      {"AudioVolumeMute", false, SDL_SCANCODE_UNKNOWN, 0, false},
      {"", false, SDL_SCANCODE_UNKNOWN, 0, false},
  };
  for (const Case& c : cases) {
    const std::optional<PcKey> key = PcKeyForCode(c.code, c.ctrl);
    // SDL_SCANCODE_UNKNOWN in the table therefore means that the lookup must find nothing.
    ASSERT_EQ(key.has_value(), c.sameAs != SDL_SCANCODE_UNKNOWN) << c.code;
    // A name with no PC key has no code to compare, and reading the empty optional would be
    // undefined.
    if (!key) {
      continue;
    }
    EXPECT_EQ(key->scanCode, c.scanCode) << c.code;
    EXPECT_EQ(key->extended, c.extended) << c.code;
    // Ctrl is passed on here too, or the Break case would be compared with plain Pause.
    const std::optional<PcKey> same = PcKeyForUsage(static_cast<uint16_t>(c.sameAs), c.ctrl);
    ASSERT_TRUE(same.has_value()) << c.code;
    EXPECT_EQ(same->scanCode, key->scanCode) << c.code;
    EXPECT_EQ(same->extended, key->extended) << c.code;
  }
}
