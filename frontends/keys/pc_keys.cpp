#include "frontends/keys/pc_keys.h"

#include "display/emulated/keyboard_bios.h"

namespace {

struct Mapping {
  uint16_t usage;    // USB HID keyboard page
  const char* code;  // the browser's KeyboardEvent.code; empty where it has none
  uint8_t scanCode;
  bool extended;
};

// The keys of a PC's 102-key keyboard. Non-US # (usage 32h) sits where the
// US layout has backslash and sends the same scan code; SysRq is Alt+Print
// Screen on a PC keyboard, a key of its own on a few hosts.
constexpr Mapping kMappings[] = {
    {0x04, "KeyA", 0x1E, false},
    {0x05, "KeyB", 0x30, false},
    {0x06, "KeyC", 0x2E, false},
    {0x07, "KeyD", 0x20, false},
    {0x08, "KeyE", 0x12, false},
    {0x09, "KeyF", 0x21, false},
    {0x0A, "KeyG", 0x22, false},
    {0x0B, "KeyH", 0x23, false},
    {0x0C, "KeyI", 0x17, false},
    {0x0D, "KeyJ", 0x24, false},
    {0x0E, "KeyK", 0x25, false},
    {0x0F, "KeyL", 0x26, false},
    {0x10, "KeyM", 0x32, false},
    {0x11, "KeyN", 0x31, false},
    {0x12, "KeyO", 0x18, false},
    {0x13, "KeyP", 0x19, false},
    {0x14, "KeyQ", 0x10, false},
    {0x15, "KeyR", 0x13, false},
    {0x16, "KeyS", 0x1F, false},
    {0x17, "KeyT", 0x14, false},
    {0x18, "KeyU", 0x16, false},
    {0x19, "KeyV", 0x2F, false},
    {0x1A, "KeyW", 0x11, false},
    {0x1B, "KeyX", 0x2D, false},
    {0x1C, "KeyY", 0x15, false},
    {0x1D, "KeyZ", 0x2C, false},
    {0x1E, "Digit1", 0x02, false},
    {0x1F, "Digit2", 0x03, false},
    {0x20, "Digit3", 0x04, false},
    {0x21, "Digit4", 0x05, false},
    {0x22, "Digit5", 0x06, false},
    {0x23, "Digit6", 0x07, false},
    {0x24, "Digit7", 0x08, false},
    {0x25, "Digit8", 0x09, false},
    {0x26, "Digit9", 0x0A, false},
    {0x27, "Digit0", 0x0B, false},
    {0x28, "Enter", 0x1C, false},
    {0x29, "Escape", 0x01, false},
    {0x2A, "Backspace", 0x0E, false},
    {0x2B, "Tab", 0x0F, false},
    {0x2C, "Space", 0x39, false},
    {0x2D, "Minus", 0x0C, false},
    {0x2E, "Equal", 0x0D, false},
    {0x2F, "BracketLeft", 0x1A, false},
    {0x30, "BracketRight", 0x1B, false},
    {0x31, "Backslash", 0x2B, false},
    {0x32, "", 0x2B, false},
    {0x33, "Semicolon", 0x27, false},
    {0x34, "Quote", 0x28, false},
    {0x35, "Backquote", 0x29, false},
    {0x36, "Comma", 0x33, false},
    {0x37, "Period", 0x34, false},
    {0x38, "Slash", 0x35, false},
    {0x64, "IntlBackslash", 0x56, false},
    {0x39, "CapsLock", 0x3A, false},
    {0x47, "ScrollLock", 0x46, false},
    {0x53, "NumLock", 0x45, false},
    {0x3A, "F1", 0x3B, false},
    {0x3B, "F2", 0x3C, false},
    {0x3C, "F3", 0x3D, false},
    {0x3D, "F4", 0x3E, false},
    {0x3E, "F5", 0x3F, false},
    {0x3F, "F6", 0x40, false},
    {0x40, "F7", 0x41, false},
    {0x41, "F8", 0x42, false},
    {0x42, "F9", 0x43, false},
    {0x43, "F10", 0x44, false},
    {0x44, "F11", 0x57, false},
    {0x45, "F12", 0x58, false},
    {0x49, "Insert", 0x52, true},
    {0x4A, "Home", 0x47, true},
    {0x4B, "PageUp", 0x49, true},
    {0x4C, "Delete", 0x53, true},
    {0x4D, "End", 0x4F, true},
    {0x4E, "PageDown", 0x51, true},
    {0x4F, "ArrowRight", 0x4D, true},
    {0x50, "ArrowLeft", 0x4B, true},
    {0x51, "ArrowDown", 0x50, true},
    {0x52, "ArrowUp", 0x48, true},
    {0x54, "NumpadDivide", 0x35, true},
    {0x55, "NumpadMultiply", 0x37, false},
    {0x56, "NumpadSubtract", 0x4A, false},
    {0x57, "NumpadAdd", 0x4E, false},
    {0x58, "NumpadEnter", 0x1C, true},
    {0x59, "Numpad1", 0x4F, false},
    {0x5A, "Numpad2", 0x50, false},
    {0x5B, "Numpad3", 0x51, false},
    {0x5C, "Numpad4", 0x4B, false},
    {0x5D, "Numpad5", 0x4C, false},
    {0x5E, "Numpad6", 0x4D, false},
    {0x5F, "Numpad7", 0x47, false},
    {0x60, "Numpad8", 0x48, false},
    {0x61, "Numpad9", 0x49, false},
    {0x62, "Numpad0", 0x52, false},
    {0x63, "NumpadDecimal", 0x53, false},
    {0xE0, "ControlLeft", 0x1D, false},
    {0xE1, "ShiftLeft", 0x2A, false},
    {0xE2, "AltLeft", 0x38, false},
    {0xE3, "MetaLeft", 0x5B, true},
    {0xE4, "ControlRight", 0x1D, true},
    {0xE5, "ShiftRight", 0x36, false},
    {0xE6, "AltRight", 0x38, true},
    {0xE7, "MetaRight", 0x5C, true},
    {0x65, "ContextMenu", 0x5D, true},
    {0x48, "Pause", kPauseKeyPress.scanCode, kPauseKeyPress.extended},
    {0x46, "PrintScreen", 0x37, true},
    {0x9A, "", 0x54, false},
};

std::optional<PcKey> Found(const Mapping* m, bool ctrlHeld) {
  if (m == nullptr) {
    return std::nullopt;
  }
  if (ctrlHeld && m->scanCode == kPauseKeyPress.scanCode &&
      m->extended == kPauseKeyPress.extended) {
    // The keyboard sends Ctrl+Pause as Break.
    return PcKey{kBreakKeyPress.scanCode, kBreakKeyPress.extended};
  }
  return PcKey{m->scanCode, m->extended};
}

}  // namespace

std::optional<PcKey> PcKeyForUsage(uint16_t usage, bool ctrlHeld) {
  for (const Mapping& m : kMappings) {
    if (m.usage == usage) {
      return Found(&m, ctrlHeld);
    }
  }
  return std::nullopt;
}

std::optional<PcKey> PcKeyForCode(std::string_view code, bool ctrlHeld) {
  for (const Mapping& m : kMappings) {
    if (!code.empty() && code == m.code) {
      return Found(&m, ctrlHeld);
    }
  }
  return std::nullopt;
}
