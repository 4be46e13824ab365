/*
 * Turns a key of the host's keyboard into the scan code and prefix flag a PC keyboard would send,
 * by searching one constant table. Each row joins a USB usage and a browser code name to the same
 * result, so the two public lookups differ only in the column they compare. Both hand the row they
 * match to one helper, which copies out the key and applies the one rule that depends on Ctrl.
 * Nothing is remembered between calls: the caller says each time whether Ctrl is held.
 */
#include "frontends/keys/pc_keys.h"

#include "display/emulated/keyboard_bios.h"
#include "display/emulated/scan_codes.h"

namespace {

// The rows below fill these fields by position, so a change in their order must be made in every
// row too.
struct Mapping {
  uint16_t usage;    // USB HID keyboard page
  // Never null, since the lookup by code compares it as a C string; a key without a name has ""
  // instead.
  const char* code;  // the browser's KeyboardEvent.code; empty where it has none
  uint8_t scanCode;
  // Part of the key's identity: in set 1 the main Enter and the keypad's are both 1Ch, and only
  // the E0h prefix tells them apart.
  bool extended;
};

// The keys of a PC's 102-key keyboard. Non-US # (usage 32h) sits where the
// US layout has backslash and sends the same scan code; SysRq is Alt+Print
// Screen on a PC keyboard, a key of its own on a few hosts.
constexpr Mapping kMappings[] = {
    {0x04, "KeyA", scan::kA, false},
    {0x05, "KeyB", scan::kB, false},
    {0x06, "KeyC", scan::kC, false},
    {0x07, "KeyD", scan::kD, false},
    {0x08, "KeyE", scan::kE, false},
    {0x09, "KeyF", scan::kF, false},
    {0x0A, "KeyG", scan::kG, false},
    {0x0B, "KeyH", scan::kH, false},
    {0x0C, "KeyI", scan::kI, false},
    {0x0D, "KeyJ", scan::kJ, false},
    {0x0E, "KeyK", scan::kK, false},
    {0x0F, "KeyL", scan::kL, false},
    {0x10, "KeyM", scan::kM, false},
    {0x11, "KeyN", scan::kN, false},
    {0x12, "KeyO", scan::kO, false},
    {0x13, "KeyP", scan::kP, false},
    {0x14, "KeyQ", scan::kQ, false},
    {0x15, "KeyR", scan::kR, false},
    {0x16, "KeyS", scan::kS, false},
    {0x17, "KeyT", scan::kT, false},
    {0x18, "KeyU", scan::kU, false},
    {0x19, "KeyV", scan::kV, false},
    {0x1A, "KeyW", scan::kW, false},
    {0x1B, "KeyX", scan::kX, false},
    {0x1C, "KeyY", scan::kY, false},
    {0x1D, "KeyZ", scan::kZ, false},
    {0x1E, "Digit1", scan::k1, false},
    {0x1F, "Digit2", scan::k2, false},
    {0x20, "Digit3", scan::k3, false},
    {0x21, "Digit4", scan::k4, false},
    {0x22, "Digit5", scan::k5, false},
    {0x23, "Digit6", scan::k6, false},
    {0x24, "Digit7", scan::k7, false},
    {0x25, "Digit8", scan::k8, false},
    {0x26, "Digit9", scan::k9, false},
    {0x27, "Digit0", scan::k0, false},
    {0x28, "Enter", scan::kEnter, false},
    {0x29, "Escape", scan::kEscape, false},
    {0x2A, "Backspace", scan::kBackspace, false},
    {0x2B, "Tab", scan::kTab, false},
    {0x2C, "Space", scan::kSpace, false},
    {0x2D, "Minus", scan::kMinus, false},
    {0x2E, "Equal", scan::kEquals, false},
    {0x2F, "BracketLeft", scan::kLeftBracket, false},
    {0x30, "BracketRight", scan::kRightBracket, false},
    {0x31, "Backslash", scan::kBackslash, false},
    {0x32, "", scan::kBackslash, false},
    {0x33, "Semicolon", scan::kSemicolon, false},
    {0x34, "Quote", scan::kApostrophe, false},
    {0x35, "Backquote", scan::kBackquote, false},
    {0x36, "Comma", scan::kComma, false},
    {0x37, "Period", scan::kPeriod, false},
    {0x38, "Slash", scan::kSlash, false},
    {0x64, "IntlBackslash", scan::kNonUsBackslash, false},
    {0x39, "CapsLock", scan::kCapsLock, false},
    {0x47, "ScrollLock", scan::kScrollLock, false},
    {0x53, "NumLock", scan::kNumLock, false},
    {0x3A, "F1", scan::kF1, false},
    {0x3B, "F2", scan::kF2, false},
    {0x3C, "F3", scan::kF3, false},
    {0x3D, "F4", scan::kF4, false},
    {0x3E, "F5", scan::kF5, false},
    {0x3F, "F6", scan::kF6, false},
    {0x40, "F7", scan::kF7, false},
    {0x41, "F8", scan::kF8, false},
    {0x42, "F9", scan::kF9, false},
    {0x43, "F10", scan::kF10, false},
    {0x44, "F11", scan::kF11, false},
    {0x45, "F12", scan::kF12, false},
    {0x49, "Insert", scan::kInsert, true},
    {0x4A, "Home", scan::kHome, true},
    {0x4B, "PageUp", scan::kPageUp, true},
    {0x4C, "Delete", scan::kDelete, true},
    {0x4D, "End", scan::kEnd, true},
    {0x4E, "PageDown", scan::kPageDown, true},
    {0x4F, "ArrowRight", scan::kRight, true},
    {0x50, "ArrowLeft", scan::kLeft, true},
    {0x51, "ArrowDown", scan::kDown, true},
    {0x52, "ArrowUp", scan::kUp, true},
    {0x54, "NumpadDivide", scan::kKeypadSlash, true},
    {0x55, "NumpadMultiply", scan::kKeypadAsterisk, false},
    {0x56, "NumpadSubtract", scan::kKeypadMinus, false},
    {0x57, "NumpadAdd", scan::kKeypadPlus, false},
    {0x58, "NumpadEnter", scan::kKeypadEnter, true},
    {0x59, "Numpad1", scan::kKeypad1, false},
    {0x5A, "Numpad2", scan::kKeypad2, false},
    {0x5B, "Numpad3", scan::kKeypad3, false},
    {0x5C, "Numpad4", scan::kKeypad4, false},
    {0x5D, "Numpad5", scan::kKeypad5, false},
    {0x5E, "Numpad6", scan::kKeypad6, false},
    {0x5F, "Numpad7", scan::kKeypad7, false},
    {0x60, "Numpad8", scan::kKeypad8, false},
    {0x61, "Numpad9", scan::kKeypad9, false},
    {0x62, "Numpad0", scan::kKeypad0, false},
    {0x63, "NumpadDecimal", scan::kKeypadDot, false},
    {0xE0, "ControlLeft", scan::kCtrl, false},
    {0xE1, "ShiftLeft", scan::kLeftShift, false},
    {0xE2, "AltLeft", scan::kAlt, false},
    {0xE3, "MetaLeft", scan::kLeftMeta, true},
    {0xE4, "ControlRight", scan::kRightCtrl, true},
    {0xE5, "ShiftRight", scan::kRightShift, false},
    {0xE6, "AltRight", scan::kRightAlt, true},
    {0xE7, "MetaRight", scan::kRightMeta, true},
    {0x65, "ContextMenu", scan::kMenu, true},
    {0x48, "Pause", kPauseKeyPress.scanCode, kPauseKeyPress.extended},
    {0x46, "PrintScreen", scan::kPrintScreen, true},
    {0x9A, "", scan::kSysRq, false},
};

// Takes the row by pointer, null standing for no key, and gives back a copy of its values, so the
// caller holds nothing that points into the table.
std::optional<PcKey> Found(const Mapping* m, bool ctrlHeld) {
  if (m == nullptr) {
    return std::nullopt;
  }
  // Pause is known by what it sends, not by its usage or name, so the rule holds for both lookups.
  // Its row is built from the same constant, which keeps the two in step. Code and prefix must
  // both match, as a scan code alone may belong to two keys.
  if (ctrlHeld && m->scanCode == kPauseKeyPress.scanCode &&
      m->extended == kPauseKeyPress.extended) {
    // The keyboard sends Ctrl+Pause as Break.
    return PcKey{kBreakKeyPress.scanCode, kBreakKeyPress.extended};
  }
  // Ctrl changes no other key: Ctrl+A gives the same result as A alone.
  return PcKey{m->scanCode, m->extended};
}

}  // namespace

// Usage 0x48 gives Pause, or Break with `ctrlHeld`; 0x32 gives the same key as 0x31.
std::optional<PcKey> PcKeyForUsage(uint16_t usage, bool ctrlHeld) {
  // The rows are not in order of usage (0x64 stands between 0x38 and 0x39), so the search goes
  // through them one by one and cannot halve the table.
  for (const Mapping& m : kMappings) {
    if (m.usage == usage) {
      return Found(&m, ctrlHeld);
    }
  }
  return std::nullopt;
}

// The whole name must match, case included: "KeyA" is found, "keya" is not.
std::optional<PcKey> PcKeyForCode(std::string_view code, bool ctrlHeld) {
  for (const Mapping& m : kMappings) {
    // An empty name must match nothing. Without this test it would equal the empty name in the row
    // of usage 0x32 and come out as a backslash.
    if (!code.empty() && code == m.code) {
      return Found(&m, ctrlHeld);
    }
  }
  return std::nullopt;
}
