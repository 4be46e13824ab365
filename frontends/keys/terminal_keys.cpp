#include "frontends/keys/terminal_keys.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "display/emulated/scan_codes.h"

namespace {

constexpr uint8_t kEscapeByte = 0x1B;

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
    {'1', '!', scan::k1},          {'2', '@', scan::k2},           {'3', '#', scan::k3},
    {'4', '$', scan::k4},          {'5', '%', scan::k5},           {'6', '^', scan::k6},
    {'7', '&', scan::k7},          {'8', '*', scan::k8},           {'9', '(', scan::k9},
    {'0', ')', scan::k0},          {'-', '_', scan::kMinus},       {'=', '+', scan::kEquals},
    {'q', 'Q', scan::kQ},          {'w', 'W', scan::kW},           {'e', 'E', scan::kE},
    {'r', 'R', scan::kR},          {'t', 'T', scan::kT},           {'y', 'Y', scan::kY},
    {'u', 'U', scan::kU},          {'i', 'I', scan::kI},           {'o', 'O', scan::kO},
    {'p', 'P', scan::kP},          {'[', '{', scan::kLeftBracket}, {']', '}', scan::kRightBracket},
    {'a', 'A', scan::kA},          {'s', 'S', scan::kS},           {'d', 'D', scan::kD},
    {'f', 'F', scan::kF},          {'g', 'G', scan::kG},           {'h', 'H', scan::kH},
    {'j', 'J', scan::kJ},          {'k', 'K', scan::kK},           {'l', 'L', scan::kL},
    {';', ':', scan::kSemicolon},  {'\'', '"', scan::kApostrophe}, {'`', '~', scan::kBackquote},
    {'\\', '|', scan::kBackslash}, {'z', 'Z', scan::kZ},           {'x', 'X', scan::kX},
    {'c', 'C', scan::kC},          {'v', 'V', scan::kV},           {'b', 'B', scan::kB},
    {'n', 'N', scan::kN},          {'m', 'M', scan::kM},           {',', '<', scan::kComma},
    {'.', '>', scan::kPeriod},     {'/', '?', scan::kSlash},       {' ', ' ', scan::kSpace},
};

// Escape sequences: CSI (ESC [) with a final letter, CSI with a number and
// ~, and SS3 (ESC O) with a final letter; modifiers in their parameters
// are let go, the key is what counts. rxvt-unicode says its modifiers
// otherwise (its manual's "Key Codes"): a numbered key ends in $ with
// Shift, ^ with Ctrl, @ with both, where others end in ~; an arrow with
// Shift is CSI and with Ctrl SS3, each with a small letter; and Shift
// with F3 to F10 sends the numbers of F13 to F20. Those are let go too.
struct Sequence {
  char final;
  int number;  // for ~, else 0
  bool ss3;
  Key key;
};

constexpr char kNumberedFinal = '~';
// What else rxvt-unicode ends a numbered key with: Shift, Ctrl, both.
constexpr std::string_view kModifiedNumberedFinals = "$^@";

constexpr Key Grey(uint8_t scan) {
  return Key{scan, true, false, false};
}
constexpr Key Plain(uint8_t scan) {
  return Key{scan, false, false, false};
}

constexpr Sequence kSequences[] = {
    {'A', 0, false, Grey(scan::kUp)},
    {'B', 0, false, Grey(scan::kDown)},
    {'C', 0, false, Grey(scan::kRight)},
    {'D', 0, false, Grey(scan::kLeft)},
    {'H', 0, false, Grey(scan::kHome)},
    {'F', 0, false, Grey(scan::kEnd)},
    {'Z', 0, false, Key{scan::kTab, false, true, false}},  // Shift+Tab
    {'P', 0, false, Plain(scan::kF1)},
    {'Q', 0, false, Plain(scan::kF2)},
    {'R', 0, false, Plain(scan::kF3)},
    {'S', 0, false, Plain(scan::kF4)},
    {'a', 0, false, Grey(scan::kUp)},  // rxvt-unicode's Shift+Up, and so on
    {'b', 0, false, Grey(scan::kDown)},
    {'c', 0, false, Grey(scan::kRight)},
    {'d', 0, false, Grey(scan::kLeft)},
    {'A', 0, true, Grey(scan::kUp)},
    {'B', 0, true, Grey(scan::kDown)},
    {'C', 0, true, Grey(scan::kRight)},
    {'D', 0, true, Grey(scan::kLeft)},
    {'H', 0, true, Grey(scan::kHome)},
    {'F', 0, true, Grey(scan::kEnd)},
    {'a', 0, true, Grey(scan::kUp)},  // rxvt-unicode's Ctrl+Up, and so on
    {'b', 0, true, Grey(scan::kDown)},
    {'c', 0, true, Grey(scan::kRight)},
    {'d', 0, true, Grey(scan::kLeft)},
    {'M', 0, true, Grey(scan::kKeypadEnter)},
    {'P', 0, true, Plain(scan::kF1)},
    {'Q', 0, true, Plain(scan::kF2)},
    {'R', 0, true, Plain(scan::kF3)},
    {'S', 0, true, Plain(scan::kF4)},
    {'~', 1, false, Grey(scan::kHome)},
    {'~', 2, false, Grey(scan::kInsert)},
    {'~', 3, false, Grey(scan::kDelete)},
    {'~', 4, false, Grey(scan::kEnd)},
    {'~', 5, false, Grey(scan::kPageUp)},
    {'~', 6, false, Grey(scan::kPageDown)},
    {'~', 7, false, Grey(scan::kHome)},
    {'~', 8, false, Grey(scan::kEnd)},
    {'~', 11, false, Plain(scan::kF1)},
    {'~', 12, false, Plain(scan::kF2)},
    {'~', 13, false, Plain(scan::kF3)},
    {'~', 14, false, Plain(scan::kF4)},
    {'~', 15, false, Plain(scan::kF5)},
    {'~', 17, false, Plain(scan::kF6)},
    {'~', 18, false, Plain(scan::kF7)},
    {'~', 19, false, Plain(scan::kF8)},
    {'~', 20, false, Plain(scan::kF9)},
    {'~', 21, false, Plain(scan::kF10)},
    {'~', 23, false, Plain(scan::kF11)},
    {'~', 24, false, Plain(scan::kF12)},
    {'~', 25, false, Plain(scan::kF3)},  // rxvt-unicode's Shift+F3, and so on
    {'~', 26, false, Plain(scan::kF4)},
    {'~', 28, false, Plain(scan::kF5)},
    {'~', 29, false, Plain(scan::kF6)},
    {'~', 31, false, Plain(scan::kF7)},
    {'~', 32, false, Plain(scan::kF8)},
    {'~', 33, false, Plain(scan::kF9)},
    {'~', 34, false, Plain(scan::kF10)},
};

void PressAndRelease(const Key& key, bool alt, std::vector<KeyEvent>& events) {
  const uint8_t modifiers[] = {key.shift ? scan::kLeftShift : uint8_t{0},
                               key.ctrl ? scan::kCtrl : uint8_t{0}, alt ? scan::kAlt : uint8_t{0}};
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
      return Plain(scan::kEnter);
    case '\t':
      return Plain(scan::kTab);
    case 0x7F:
    case 0x08:
      return Plain(scan::kBackspace);
    case kEscapeByte:
      return Plain(scan::kEscape);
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
  return Plain(scan::kSpace);
}

bool IsFinalByte(char c) {
  return static_cast<uint8_t>(c) >= 0x40 && static_cast<uint8_t>(c) <= 0x7E;
}

bool IsNumber(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Where the CSI or SS3 sequence from `at` ends: at its final byte, or at
// the $ after a number alone that ends rxvt-unicode's keys with Shift
// (elsewhere a byte that goes on to a final one). text.size() while
// unfinished.
size_t SequenceEnd(std::string_view text, size_t at) {
  size_t end = at + 2;
  while (end < text.size() && !IsFinalByte(text[end])) {
    if (text[end] == '$' && IsNumber(text.substr(at + 2, end - at - 2))) {
      break;
    }
    ++end;
  }
  return end;
}

// The number a sequence's parameters begin with, 0 where there is none;
// any past the largest a key has is read as one that no key has, rather
// than overflowing into a key's.
int LeadingNumber(std::string_view parameters) {
  constexpr int kBeyondEveryKey = 1000;
  int number = 0;
  for (const char c : parameters) {
    if (c < '0' || c > '9') {
      break;
    }
    number = std::min(number * 10 + (c - '0'), kBeyondEveryKey);
  }
  return number;
}

// Each Take reads one key, or one answer of the terminal's, from `text` at
// `at`, appends its events, and returns how many bytes it took: 0 when
// what is there is not complete yet.

// A CSI (ESC [) or SS3 (ESC O) sequence, which runs to its final byte.
size_t TakeSequence(std::string_view text, size_t at, std::vector<KeyEvent>& events) {
  const bool ss3 = text[at + 1] == 'O';
  const size_t end = SequenceEnd(text, at);
  if (end >= text.size()) {
    return 0;
  }
  const bool numbered = !ss3 && (text[end] == kNumberedFinal ||
                                 kModifiedNumberedFinals.find(text[end]) != std::string_view::npos);
  const char final = numbered ? kNumberedFinal : text[end];
  if (!ss3 && at + 2 < end && text[at + 2] == '?' && (final == 'c' || final == 'y')) {
    return end + 1 - at;  // the terminal's answer to a question asked at the start: no key
  }
  const int number = LeadingNumber(text.substr(at + 2, end - at - 2));
  Key key = Plain(scan::kEscape);  // an unknown sequence is still a key
  for (const Sequence& s : kSequences) {
    if (s.final == final && s.ss3 == ss3 && (final != '~' || s.number == number)) {
      key = s.key;
      break;
    }
  }
  PressAndRelease(key, false, events);
  return end + 1 - at;
}

// What begins with an escape: a sequence, the terminal's XTVERSION answer,
// or Alt with a key.
size_t TakeEscape(std::string_view text, size_t at, std::vector<KeyEvent>& events) {
  if (at + 1 >= text.size()) {
    return 0;  // a lone escape so far: wait for more, or for Flush
  }
  const char next = text[at + 1];
  if (next == 'P' && at + 2 < text.size() && text[at + 2] == '>') {
    // The terminal's answer to XTVERSION, ESC P > | ... ESC \: no key.
    const size_t end = text.find("\033\\", at + 2);
    return end == std::string_view::npos ? 0 : end + 2 - at;
  }
  if (next == '[' || next == 'O') {
    return TakeSequence(text, at, events);
  }
  // Escape and a character: Alt with that key (Escape twice: Esc).
  PressAndRelease(KeyOfByte(static_cast<uint8_t>(next)), next != kEscapeByte, events);
  return 2;
}

size_t TakeKey(std::string_view text, size_t at, std::vector<KeyEvent>& events) {
  const auto byte = static_cast<uint8_t>(text[at]);
  if (byte == kEscapeByte) {
    return TakeEscape(text, at, events);
  }
  if (byte < 0x80) {
    PressAndRelease(KeyOfByte(byte), false, events);
    return 1;
  }
  // UTF-8 beyond ASCII: one character, one key.
  size_t end = at + 1;
  while (end < text.size() && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) {
    ++end;
  }
  PressAndRelease(Plain(scan::kSpace), false, events);
  return end - at;
}

}  // namespace

void TerminalKeyReader::Feed(const uint8_t* bytes, size_t count, std::vector<KeyEvent>& events) {
  pending_.append(reinterpret_cast<const char*>(bytes), count);
  size_t at = 0;
  while (at < pending_.size()) {
    const size_t taken = TakeKey(pending_, at, events);
    if (taken == 0) {
      break;
    }
    at += taken;
  }
  pending_.erase(0, at);
}

void TerminalKeyReader::Flush(std::vector<KeyEvent>& events) {
  if (!pending_.empty()) {
    // Whatever is held back is the Esc key, or a sequence cut short.
    PressAndRelease(Plain(scan::kEscape), false, events);
    pending_.clear();
  }
}
