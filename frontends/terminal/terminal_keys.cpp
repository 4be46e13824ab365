#include "frontends/terminal/terminal_keys.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kLeftShift = 0x2A, kCtrl = 0x1D, kAlt = 0x38;
constexpr uint8_t kEscScan = 0x01, kEnterScan = 0x1C, kTabScan = 0x0F, kBackspaceScan = 0x0E;

struct Key {
  uint8_t scanCode;
  bool extended;
  bool shift;
  bool ctrl;
};

// The printable characters of a US keyboard, by the key that types them.
struct Printable {
  char unshifted;
  char shifted;
  uint8_t scanCode;
};

constexpr Printable kPrintables[] = {
    {'1', '!', 0x02}, {'2', '@', 0x03},  {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08},  {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D},  {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12},
    {'r', 'R', 0x13}, {'t', 'T', 0x14},  {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19},  {'[', '{', 0x1A}, {']', '}', 0x1B}, {'a', 'A', 0x1E},
    {'s', 'S', 0x1F}, {'d', 'D', 0x20},  {'f', 'F', 0x21}, {'g', 'G', 0x22}, {'h', 'H', 0x23},
    {'j', 'J', 0x24}, {'k', 'K', 0x25},  {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30},  {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34}, {'/', '?', 0x35},  {' ', ' ', 0x39},
};

// Escape sequences: CSI (ESC [) with a final letter, CSI with a number and
// ~, and SS3 (ESC O) with a final letter; modifiers in their parameters
// are let go, the key is what counts.
struct Sequence {
  char final;
  int number;  // for ~, else 0
  bool ss3;
  Key key;
};

constexpr Key Grey(uint8_t scan) {
  return Key{scan, true, false, false};
}
constexpr Key Plain(uint8_t scan) {
  return Key{scan, false, false, false};
}

constexpr Sequence kSequences[] = {
    {'A', 0, false, Grey(0x48)},
    {'B', 0, false, Grey(0x50)},
    {'C', 0, false, Grey(0x4D)},
    {'D', 0, false, Grey(0x4B)},
    {'H', 0, false, Grey(0x47)},
    {'F', 0, false, Grey(0x4F)},
    {'Z', 0, false, Key{kTabScan, false, true, false}},  // Shift+Tab
    {'P', 0, false, Plain(0x3B)},
    {'Q', 0, false, Plain(0x3C)},
    {'R', 0, false, Plain(0x3D)},
    {'S', 0, false, Plain(0x3E)},
    {'A', 0, true, Grey(0x48)},
    {'B', 0, true, Grey(0x50)},
    {'C', 0, true, Grey(0x4D)},
    {'D', 0, true, Grey(0x4B)},
    {'H', 0, true, Grey(0x47)},
    {'F', 0, true, Grey(0x4F)},
    {'M', 0, true, Grey(kEnterScan)},
    {'P', 0, true, Plain(0x3B)},
    {'Q', 0, true, Plain(0x3C)},
    {'R', 0, true, Plain(0x3D)},
    {'S', 0, true, Plain(0x3E)},
    {'~', 1, false, Grey(0x47)},
    {'~', 2, false, Grey(0x52)},
    {'~', 3, false, Grey(0x53)},
    {'~', 4, false, Grey(0x4F)},
    {'~', 5, false, Grey(0x49)},
    {'~', 6, false, Grey(0x51)},
    {'~', 7, false, Grey(0x47)},
    {'~', 8, false, Grey(0x4F)},
    {'~', 11, false, Plain(0x3B)},
    {'~', 12, false, Plain(0x3C)},
    {'~', 13, false, Plain(0x3D)},
    {'~', 14, false, Plain(0x3E)},
    {'~', 15, false, Plain(0x3F)},
    {'~', 17, false, Plain(0x40)},
    {'~', 18, false, Plain(0x41)},
    {'~', 19, false, Plain(0x42)},
    {'~', 20, false, Plain(0x43)},
    {'~', 21, false, Plain(0x44)},
    {'~', 23, false, Plain(0x57)},
    {'~', 24, false, Plain(0x58)},
};

void PressAndRelease(const Key& key, bool alt, std::vector<KeyEvent>& events) {
  const uint8_t modifiers[] = {key.shift ? kLeftShift : uint8_t{0}, key.ctrl ? kCtrl : uint8_t{0},
                               alt ? kAlt : uint8_t{0}};
  for (uint8_t m : modifiers) {
    if (m != 0) {
      events.push_back({m, false, true});
    }
  }
  events.push_back({key.scanCode, key.extended, true});
  events.push_back({key.scanCode, key.extended, false});
  for (uint8_t m : modifiers) {
    if (m != 0) {
      events.push_back({m, false, false});
    }
  }
}

// The key of one byte that is not part of an escape sequence.
Key KeyOfByte(uint8_t byte) {
  switch (byte) {
    case '\r':
    case '\n':
      return Plain(kEnterScan);
    case '\t':
      return Plain(kTabScan);
    case 0x7F:
    case 0x08:
      return Plain(kBackspaceScan);
    case kEscape:
      return Plain(kEscScan);
    default:
      break;
  }
  for (const Printable& p : kPrintables) {
    if (byte == static_cast<uint8_t>(p.unshifted)) {
      return Key{p.scanCode, false, false, false};
    }
    if (byte == static_cast<uint8_t>(p.shifted)) {
      return Key{p.scanCode, false, true, false};
    }
  }
  if (byte < 0x20) {
    // Ctrl with a letter (01h to 1Ah) or with @ [ \ ] ^ _.
    const char typed = static_cast<char>(byte == 0 ? '2' : byte + 0x60);
    for (const Printable& p : kPrintables) {
      if (typed == p.unshifted || static_cast<char>(byte + 0x40) == p.unshifted) {
        return Key{p.scanCode, false, false, true};
      }
    }
  }
  // Anything else a terminal sends (a character of another alphabet, say)
  // is still a key: the one that types nothing, Space.
  return Plain(0x39);
}

}  // namespace

void TerminalKeyReader::Feed(const uint8_t* bytes, size_t count, std::vector<KeyEvent>& events) {
  pending_.append(reinterpret_cast<const char*>(bytes), count);
  size_t i = 0;
  while (i < pending_.size()) {
    const auto byte = static_cast<uint8_t>(pending_[i]);
    // UTF-8 beyond ASCII: one character, one key.
    if (byte >= 0x80) {
      size_t end = i + 1;
      while (end < pending_.size() && (static_cast<uint8_t>(pending_[end]) & 0xC0) == 0x80) {
        ++end;
      }
      PressAndRelease(Plain(0x39), false, events);
      i = end;
      continue;
    }
    if (byte != kEscape) {
      PressAndRelease(KeyOfByte(byte), false, events);
      ++i;
      continue;
    }
    if (i + 1 >= pending_.size()) {
      break;  // a lone escape so far: wait for more, or for Flush
    }
    const char next = pending_[i + 1];
    if (next == 'P' && i + 2 < pending_.size() && pending_[i + 2] == '>') {
      // The terminal's answer to XTVERSION, ESC P > | ... ESC \: no key.
      const size_t end = pending_.find("\033\\", i + 2);
      if (end == std::string::npos) {
        break;
      }
      i = end + 2;
      continue;
    }
    if (next != '[' && next != 'O') {
      // Escape and a character: Alt with that key (Escape twice: Esc).
      const Key key = KeyOfByte(static_cast<uint8_t>(next));
      PressAndRelease(key, next != kEscape, events);
      i += 2;
      continue;
    }
    // A sequence runs to its final byte, 40h to 7Eh.
    size_t end = i + 2;
    while (end < pending_.size() && !(static_cast<uint8_t>(pending_[end]) >= 0x40 &&
                                      static_cast<uint8_t>(pending_[end]) <= 0x7E)) {
      ++end;
    }
    if (end >= pending_.size()) {
      break;  // not complete yet
    }
    const char final = pending_[end];
    const bool ss3 = next == 'O';
    if (!ss3 && i + 2 < end && pending_[i + 2] == '?' && (final == 'c' || final == 'y')) {
      i = end + 1;  // the terminal's answer to a question asked at the start: no key
      continue;
    }
    const int number = std::atoi(pending_.substr(i + 2, end - i - 2).c_str());
    Key key = Plain(kEscScan);  // an unknown sequence is still a key
    for (const Sequence& s : kSequences) {
      if (s.final == final && s.ss3 == ss3 && (final != '~' || s.number == number)) {
        key = s.key;
        break;
      }
    }
    PressAndRelease(key, false, events);
    i = end + 1;
  }
  pending_.erase(0, i);
}

void TerminalKeyReader::Flush(std::vector<KeyEvent>& events) {
  if (!pending_.empty()) {
    // Whatever is held back is the Esc key, or a sequence cut short.
    PressAndRelease(Plain(kEscScan), false, events);
    pending_.clear();
  }
}
