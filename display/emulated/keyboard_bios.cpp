/*
 * HandleKey takes the key events, keeps the shift and lock flags, deals with Pause and Break
 * itself and passes other presses to Translate. The word Translate looks up in the two tables goes
 * to Store, and waits in a ring buffer until Take removes it. Translate reads the flags without
 * changing them, so its answer depends on the events HandleKey has seen before. The ring is kept
 * as head_, the place of the oldest entry, and count_; the next free place is worked out from
 * both.
 */
#include "display/emulated/keyboard_bios.h"

namespace {

// Goes straight to Store. Translate cannot produce it, because there a zero word means that the
// key stores nothing.
constexpr Keystroke kBreakKeystroke{0x00, 0x00};

// What a key stores: scan code in the high byte, character code in the
// low; 0 stores nothing.
struct KeyRow {
  // Taken when neither Alt nor Ctrl is down, and Shift and the lock that acts on the key are both
  // off or cancel out.
  uint16_t normal;
  uint16_t shifted;
  // Takes precedence over Shift and the locks, but gives way to alt.
  uint16_t ctrl;
  // Looked at first: with Alt down the other three words are ignored, even if this one is 0.
  uint16_t alt;
};

// Says which lock key swaps the normal and shifted words: Caps Lock for kLetter, Num Lock for
// kKeypad, neither for kPlain. kNone marks a scan code that has no row to use.
enum class Kind : uint8_t { kNone, kPlain, kLetter, kKeypad };

// The scan code is the index into kKeys and is not stored here, so the order of the entries
// matters: a row added or left out would shift all the keys after it.
struct KeyEntry {
  Kind kind;
  KeyRow row;
};

// The AT BIOS's table for the main block and the keypad, by set 1 scan code.
constexpr KeyEntry kKeys[0x59] = {
    {Kind::kNone, {}},                                  // 00
    {Kind::kPlain, {0x011B, 0x011B, 0x011B, 0x0100}},   // Esc
    {Kind::kPlain, {0x0231, 0x0221, 0x0000, 0x7800}},   // 1 !
    {Kind::kPlain, {0x0332, 0x0340, 0x0300, 0x7900}},   // 2 @
    {Kind::kPlain, {0x0433, 0x0423, 0x0000, 0x7A00}},   // 3 #
    {Kind::kPlain, {0x0534, 0x0524, 0x0000, 0x7B00}},   // 4 $
    {Kind::kPlain, {0x0635, 0x0625, 0x0000, 0x7C00}},   // 5 %
    {Kind::kPlain, {0x0736, 0x075E, 0x071E, 0x7D00}},   // 6 ^
    {Kind::kPlain, {0x0837, 0x0826, 0x0000, 0x7E00}},   // 7 &
    {Kind::kPlain, {0x0938, 0x092A, 0x0000, 0x7F00}},   // 8 *
    {Kind::kPlain, {0x0A39, 0x0A28, 0x0000, 0x8000}},   // 9 (
    {Kind::kPlain, {0x0B30, 0x0B29, 0x0000, 0x8100}},   // 0 )
    {Kind::kPlain, {0x0C2D, 0x0C5F, 0x0C1F, 0x8200}},   // - _
    {Kind::kPlain, {0x0D3D, 0x0D2B, 0x0000, 0x8300}},   // = +
    {Kind::kPlain, {0x0E08, 0x0E08, 0x0E7F, 0x0E00}},   // Backspace
    {Kind::kPlain, {0x0F09, 0x0F00, 0x9400, 0xA500}},   // Tab
    {Kind::kLetter, {0x1071, 0x1051, 0x1011, 0x1000}},  // q
    {Kind::kLetter, {0x1177, 0x1157, 0x1117, 0x1100}},  // w
    {Kind::kLetter, {0x1265, 0x1245, 0x1205, 0x1200}},  // e
    {Kind::kLetter, {0x1372, 0x1352, 0x1312, 0x1300}},  // r
    {Kind::kLetter, {0x1474, 0x1454, 0x1414, 0x1400}},  // t
    {Kind::kLetter, {0x1579, 0x1559, 0x1519, 0x1500}},  // y
    {Kind::kLetter, {0x1675, 0x1655, 0x1615, 0x1600}},  // u
    {Kind::kLetter, {0x1769, 0x1749, 0x1709, 0x1700}},  // i
    {Kind::kLetter, {0x186F, 0x184F, 0x180F, 0x1800}},  // o
    {Kind::kLetter, {0x1970, 0x1950, 0x1910, 0x1900}},  // p
    {Kind::kPlain, {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00}},   // [ {
    {Kind::kPlain, {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00}},   // ] }
    {Kind::kPlain, {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00}},   // Enter
    {Kind::kNone, {}},                                  // Ctrl
    {Kind::kLetter, {0x1E61, 0x1E41, 0x1E01, 0x1E00}},  // a
    {Kind::kLetter, {0x1F73, 0x1F53, 0x1F13, 0x1F00}},  // s
    {Kind::kLetter, {0x2064, 0x2044, 0x2004, 0x2000}},  // d
    {Kind::kLetter, {0x2166, 0x2146, 0x2106, 0x2100}},  // f
    {Kind::kLetter, {0x2267, 0x2247, 0x2207, 0x2200}},  // g
    {Kind::kLetter, {0x2368, 0x2348, 0x2308, 0x2300}},  // h
    {Kind::kLetter, {0x246A, 0x244A, 0x240A, 0x2400}},  // j
    {Kind::kLetter, {0x256B, 0x254B, 0x250B, 0x2500}},  // k
    {Kind::kLetter, {0x266C, 0x264C, 0x260C, 0x2600}},  // l
    {Kind::kPlain, {0x273B, 0x273A, 0x0000, 0x2700}},   // ; :
    {Kind::kPlain, {0x2827, 0x2822, 0x0000, 0x2800}},   // ' "
    {Kind::kPlain, {0x2960, 0x297E, 0x0000, 0x2900}},   // ` ~
    {Kind::kNone, {}},                                  // left Shift
    {Kind::kPlain, {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00}},   // \ |
    {Kind::kLetter, {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00}},  // z
    {Kind::kLetter, {0x2D78, 0x2D58, 0x2D18, 0x2D00}},  // x
    {Kind::kLetter, {0x2E63, 0x2E43, 0x2E03, 0x2E00}},  // c
    {Kind::kLetter, {0x2F76, 0x2F56, 0x2F16, 0x2F00}},  // v
    {Kind::kLetter, {0x3062, 0x3042, 0x3002, 0x3000}},  // b
    {Kind::kLetter, {0x316E, 0x314E, 0x310E, 0x3100}},  // n
    {Kind::kLetter, {0x326D, 0x324D, 0x320D, 0x3200}},  // m
    {Kind::kPlain, {0x332C, 0x333C, 0x0000, 0x3300}},   // , <
    {Kind::kPlain, {0x342E, 0x343E, 0x0000, 0x3400}},   // . >
    {Kind::kPlain, {0x352F, 0x353F, 0x0000, 0x3500}},   // / ?
    {Kind::kNone, {}},                                  // right Shift
    {Kind::kPlain, {0x372A, 0x372A, 0x9600, 0x3700}},   // keypad *
    {Kind::kNone, {}},                                  // Alt
    {Kind::kPlain, {0x3920, 0x3920, 0x3920, 0x3920}},   // Space
    {Kind::kNone, {}},                                  // Caps Lock
    {Kind::kPlain, {0x3B00, 0x5400, 0x5E00, 0x6800}},   // F1
    {Kind::kPlain, {0x3C00, 0x5500, 0x5F00, 0x6900}},   // F2
    {Kind::kPlain, {0x3D00, 0x5600, 0x6000, 0x6A00}},   // F3
    {Kind::kPlain, {0x3E00, 0x5700, 0x6100, 0x6B00}},   // F4
    {Kind::kPlain, {0x3F00, 0x5800, 0x6200, 0x6C00}},   // F5
    {Kind::kPlain, {0x4000, 0x5900, 0x6300, 0x6D00}},   // F6
    {Kind::kPlain, {0x4100, 0x5A00, 0x6400, 0x6E00}},   // F7
    {Kind::kPlain, {0x4200, 0x5B00, 0x6500, 0x6F00}},   // F8
    {Kind::kPlain, {0x4300, 0x5C00, 0x6600, 0x7000}},   // F9
    {Kind::kPlain, {0x4400, 0x5D00, 0x6700, 0x7100}},   // F10
    {Kind::kNone, {}},                                  // Num Lock
    {Kind::kNone, {}},                                  // Scroll Lock
    {Kind::kKeypad, {0x4700, 0x4737, 0x7700, 0x0000}},  // keypad 7 Home
    {Kind::kKeypad, {0x4800, 0x4838, 0x8D00, 0x0000}},  // keypad 8 Up
    {Kind::kKeypad, {0x4900, 0x4939, 0x8400, 0x0000}},  // keypad 9 PgUp
    {Kind::kPlain, {0x4A2D, 0x4A2D, 0x8E00, 0x4A00}},   // keypad -
    {Kind::kKeypad, {0x4B00, 0x4B34, 0x7300, 0x0000}},  // keypad 4 Left
    {Kind::kKeypad, {0x4C00, 0x4C35, 0x8F00, 0x0000}},  // keypad 5
    {Kind::kKeypad, {0x4D00, 0x4D36, 0x7400, 0x0000}},  // keypad 6 Right
    {Kind::kPlain, {0x4E2B, 0x4E2B, 0x9000, 0x4E00}},   // keypad +
    {Kind::kKeypad, {0x4F00, 0x4F31, 0x7500, 0x0000}},  // keypad 1 End
    {Kind::kKeypad, {0x5000, 0x5032, 0x9100, 0x0000}},  // keypad 2 Down
    {Kind::kKeypad, {0x5100, 0x5133, 0x7600, 0x0000}},  // keypad 3 PgDn
    {Kind::kKeypad, {0x5200, 0x5230, 0x9200, 0x0000}},  // keypad 0 Ins
    {Kind::kKeypad, {0x5300, 0x532E, 0x9300, 0x0000}},  // keypad . Del
    {Kind::kNone, {}},                                  // 54
    {Kind::kNone, {}},                                  // 55
    {Kind::kNone, {}},                                  // 56
    {Kind::kPlain, {0x8500, 0x8700, 0x8900, 0x8B00}},   // F11
    {Kind::kPlain, {0x8600, 0x8800, 0x8A00, 0x8C00}},   // F12
};

// The enhanced keyboard's grey keys, sent with the E0h prefix. Their
// character code E0h tells them from their keypad twins.
struct GreyKey {
  // The code that follows the prefix. It can equal a keypad code, as 47h is both Home and keypad
  // 7, which is why these keys need a table of their own.
  uint8_t scanCode;
  KeyRow row;
};

// Keypad Enter and keypad slash carry E0h in the scan code byte instead, as their character byte
// holds a real character: E00Dh is scan code E0h with a carriage return. The Alt words have a
// character code of 0.
constexpr GreyKey kGreyKeys[] = {
    {scan::kKeypadEnter, {0xE00D, 0xE00D, 0xE00A, 0xA600}},
    {scan::kKeypadSlash, {0xE02F, 0xE02F, 0x9500, 0xA400}},
    {scan::kHome, {0x47E0, 0x47E0, 0x77E0, 0x9700}},
    {scan::kUp, {0x48E0, 0x48E0, 0x8DE0, 0x9800}},
    {scan::kPageUp, {0x49E0, 0x49E0, 0x84E0, 0x9900}},
    {scan::kLeft, {0x4BE0, 0x4BE0, 0x73E0, 0x9B00}},
    {scan::kRight, {0x4DE0, 0x4DE0, 0x74E0, 0x9D00}},
    {scan::kEnd, {0x4FE0, 0x4FE0, 0x75E0, 0x9F00}},
    {scan::kDown, {0x50E0, 0x50E0, 0x91E0, 0xA000}},
    {scan::kPageDown, {0x51E0, 0x51E0, 0x76E0, 0xA100}},
    {scan::kInsert, {0x52E0, 0x52E0, 0x92E0, 0xA200}},
    {scan::kDelete, {0x53E0, 0x53E0, 0x93E0, 0xA300}},
};

// Splits a table word: 1E61h becomes scan code 1Eh and character code 61h, the letter a.
Keystroke FromWord(uint16_t word) {
  return Keystroke{static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF)};
}

}  // namespace

// Picks a row by scan code and prefix, then one of its four words by the shift state. It does not
// look at event.pressed, so the caller must filter out releases. On false, key is left as it was.
bool KeyboardBios::Translate(const KeyEvent& event, Keystroke& key) const {
  const bool shift = leftShift_ || rightShift_;
  const bool ctrl = leftCtrl_ || rightCtrl_;
  const bool alt = leftAlt_ || rightAlt_;

  const KeyRow* row = nullptr;
  // Grey keys keep this kind, so Num Lock does not affect the grey cursor keys as it does their
  // keypad twins.
  Kind kind = Kind::kPlain;
  if (event.extended) {
    for (const GreyKey& grey : kGreyKeys) {
      if (grey.scanCode == event.scanCode) {
        row = &grey.row;
      }
    }
  } else if (event.scanCode < sizeof kKeys / sizeof kKeys[0]) {
    // The bound check comes first because codes past 58h, such as the 5Bh of a Meta key, would
    // index beyond the table.
    kind = kKeys[event.scanCode].kind;
    row = kind == Kind::kNone ? nullptr : &kKeys[event.scanCode].row;
  }
  if (row == nullptr) {
    return false;
  }

  uint16_t word = 0;
  if (alt) {
    word = row->alt;
  } else if (ctrl) {
    word = row->ctrl;
  } else {
    // Caps Lock turns letters over, Num Lock the keypad; Shift turns them back.
    bool useShifted = shift;
    // With Caps Lock on, A alone gives 1E41h, a capital; with Shift held as well the two cancel
    // out and it gives 1E61h. On the keypad, Num Lock makes 7 give 4737h, and Shift brings back
    // Home, 4700h.
    if ((kind == Kind::kLetter && capsLock_) || (kind == Kind::kKeypad && numLock_)) {
      useShifted = !useShifted;
    }
    word = useShifted ? row->shifted : row->normal;
  }
  // The key exists but has nothing for this combination: Ctrl+1, for one, has 0000h in its ctrl
  // column.
  if (word == 0) {
    return false;
  }
  key = FromWord(word);
  return true;
}

// The order of the steps matters. Pause and Break are tested before the switch, which would
// otherwise treat them as Num Lock and Scroll Lock; shift and lock keys return from within the
// switch, so they neither end a pause nor reach Translate.
void KeyboardBios::HandleKey(const KeyEvent& event) {
  const bool down = event.pressed;
  const bool ctrl = leftCtrl_ || rightCtrl_;
  if (down && event.scanCode == scan::kNumLock && (event.extended || ctrl)) {
    paused_ = true;  // Pause, or Ctrl+Num Lock
    return;
  }
  // Tests the ctrl value taken on entry, before this event could change a Ctrl flag.
  if (down && event.scanCode == scan::kScrollLock && (event.extended || ctrl)) {
    // Emptying first also guarantees room, so this Store cannot fail on a full buffer. head_ may
    // stay where it is, since places are counted from it.
    count_ = 0;  // Ctrl+Break, or Ctrl+Scroll Lock
    Store(kBreakKeystroke);
    return;
  }
  switch (event.scanCode) {
    case scan::kLeftShift:
    case scan::kRightShift:
      // With the prefix, these codes do not touch the shift flags. They leave the switch, and
      // Translate finds no grey key for them, so they store nothing.
      if (!event.extended) {
        (event.scanCode == scan::kLeftShift ? leftShift_ : rightShift_) = down;
        return;
      }
      break;
    // Both Ctrl keys send 1Dh and the prefix tells them apart. Separate flags keep Ctrl in force
    // when one of two held keys is released; Alt works the same way.
    case scan::kCtrl:
      (event.extended ? rightCtrl_ : leftCtrl_) = down;
      return;
    case scan::kAlt:
      (event.extended ? rightAlt_ : leftAlt_) = down;
      return;
    case scan::kCapsLock:
      // Locks turn over on the press; the release leaves them unchanged.
      capsLock_ = down ? !capsLock_ : capsLock_;
      return;
    case scan::kNumLock:
      // While the machine is held, Num Lock neither resumes it nor toggles.
      numLock_ = down && !paused_ ? !numLock_ : numLock_;
      return;
    case scan::kScrollLock:
      scrollLock_ = down ? !scrollLock_ : scrollLock_;
      return;
    default:
      break;
  }
  // Releases do not end a pause, so letting go of the Pause key itself does not resume the
  // machine.
  if (down && paused_) {
    paused_ = false;  // the key that resumes is not stored
    return;
  }
  Keystroke key{};
  if (down && Translate(event, key)) {
    Store(key);
  }
}

// Adds behind the newest entry. When full it drops the new keystroke and keeps the older ones.
bool KeyboardBios::Store(const Keystroke& key) {
  if (count_ == kCapacity) {
    return false;
  }
  // The index wraps round the array: with head_ 13 and count_ 4 the entry goes to 17 % 15 = 2.
  buffer_[(head_ + count_) % kCapacity] = key;
  ++count_;
  return true;
}

bool KeyboardBios::Peek(Keystroke& key) const {
  if (count_ == 0) {
    return false;
  }
  key = buffer_[head_];
  return true;
}

// Peek does the empty check and the copy, so the entry is read before head_ moves past it. On an
// empty buffer key and the ring stay unchanged.
bool KeyboardBios::Take(Keystroke& key) {
  if (!Peek(key)) {
    return false;
  }
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return true;
}
