// The emulated keyboard BIOS: the part of the interrupt 9 handler that
// turns key presses into keystrokes, and the 15-entry buffer that
// interrupt 16h reads.
//
// Key presses arrive as scan codes of the PC keyboard's scan code set 1
// (with the E0h prefix of the enhanced keyboard's grey keys as a flag). The
// Shift, Ctrl, Alt and lock keys only change the shift state; every other
// press stores one keystroke, a scan code and a character code, as an AT
// BIOS stores it (a US layout). A keystroke that arrives while the buffer
// holds 15 is dropped.
//
// Three keys are the BIOS's own, as on an AT with an enhanced keyboard:
// - Pause (E1 1D 45, or Ctrl+Num Lock) holds the machine: interrupt 9
//   does not return until the next press of a key other than a modifier or
//   Num Lock, which only resumes and stores nothing.
// - Ctrl+Break (E0 46, or Ctrl+Scroll Lock) empties the buffer and stores
//   the keystroke 0000h.
// - Print Screen (E0 37) and SysRq (54h) store nothing.

#pragma once

#include <cstddef>
#include <cstdint>

#include "display/emulated/scan_codes.h"

struct Keystroke {
  uint8_t scanCode;
  uint8_t charCode;
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

// A press or release of one physical key.
struct KeyEvent {
  uint8_t scanCode;  // set 1 make code, 01h to 58h
  bool extended;     // sent with the E0h prefix (grey cursor keys, right Ctrl...)
  bool pressed;      // false for a release
};

// Pause is the one key sent with the E1h prefix; it is handed in as this.
constexpr KeyEvent kPauseKeyPress{scan::kPause, true, true};
// Ctrl+Break, as the enhanced keyboard sends it.
constexpr KeyEvent kBreakKeyPress{scan::kBreak, true, true};

class KeyboardBios {
 public:
  static constexpr size_t kCapacity = 15;

  // Interrupt 9: one key press or release from the keyboard.
  void HandleKey(const KeyEvent& event);

  // True while Pause holds the machine.
  bool Paused() const { return paused_; }

  // What interrupt 16h sees. Take returns false on an empty buffer.
  bool Empty() const { return count_ == 0; }
  size_t Count() const { return count_; }
  bool Peek(Keystroke& key) const;
  bool Take(Keystroke& key);

  // Stores one keystroke as interrupt 9 does; false when it was dropped.
  bool Store(const Keystroke& key);

  // The keystroke a press makes in the current shift state, if any.
  bool Translate(const KeyEvent& event, Keystroke& key) const;

 private:
  Keystroke buffer_[kCapacity]{};
  size_t head_ = 0;
  size_t count_ = 0;
  bool leftShift_ = false;
  bool rightShift_ = false;
  bool leftCtrl_ = false;
  bool rightCtrl_ = false;
  bool leftAlt_ = false;
  bool rightAlt_ = false;
  bool capsLock_ = false;
  bool numLock_ = false;
  bool scrollLock_ = false;
  bool paused_ = false;
};
