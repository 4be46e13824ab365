/*
 * Feeds terminal bytes to a TerminalKeyReader and checks what a PC program would get from them. In
 * Typed the reader turns the bytes into press and release events, a KeyboardBios takes those
 * events in order, and its stored keystrokes are drained into a list to compare. The
 * split-sequence test stops at the events, because its question is when the reader gives them out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/emulated/keyboard_bios.h"
#include "frontends/keys/terminal_keys.h"

namespace {

// What the PC's keyboard BIOS stores for what a terminal sent.
std::vector<Keystroke> Typed(const std::string& bytes, bool flush = true) {
  TerminalKeyReader reader;
  std::vector<KeyEvent> events;
  reader.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), events);
  // A lone Esc byte is held back as the possible start of a sequence, so without this flush the
  // "Esc alone" case would end with no keystroke.
  if (flush) {
    reader.Flush(events);
  }
  KeyboardBios bios;
  for (const KeyEvent& e : events) {
    bios.HandleKey(e);
  }
  std::vector<Keystroke> keys;
  Keystroke k{};
  // Take returns false once no keystroke is left, which ends the loop.
  while (bios.Take(k)) {
    keys.push_back(k);
  }
  return keys;
}

}  // namespace

// Several rows keep look-alike input apart. 4294967311 is 2^32 + 15, so a number that wrapped at
// 32 bits would become 15 and pass for F5; Esc is expected instead. ESC [7$y is Home followed by a
// typed y, while ESC [?2026;2$y also ends in $y but gives nothing.
TEST(TerminalKeys, BytesAndSequencesBecomeThePcsKeystrokes) {
  struct Case {
    const char* name;
    std::string bytes;
    // Scan code first, then character. An empty list means that the bytes must yield no keystroke
    // at all.
    std::vector<Keystroke> keys;
  } cases[] = {
      {"a", "a", {{0x1E, 'a'}}},
      {"A (Shift)", "A", {{0x1E, 'A'}}},
      {"@ (Shift 2)", "@", {{0x03, '@'}}},
      {"Space", " ", {{0x39, ' '}}},
      {"Enter", "\r", {{0x1C, 0x0D}}},
      {"Backspace", "\x7f", {{0x0E, 0x08}}},
      {"Tab", "\t", {{0x0F, 0x09}}},
      {"Ctrl+C", "\x03", {{0x2E, 0x03}}},
      {"Ctrl+A", "\x01", {{0x1E, 0x01}}},
      {"Esc alone", "\x1b", {{0x01, 0x1B}}},
      {"Alt+x", "\x1bx", {{0x2D, 0x00}}},
      {"Up", "\x1b[A", {{0x48, 0xE0}}},
      {"Up in application mode", "\x1bOA", {{0x48, 0xE0}}},
      {"Ctrl+Right", "\x1b[1;5C", {{0x4D, 0xE0}}},
      {"Delete", "\x1b[3~", {{0x53, 0xE0}}},
      {"Page Down", "\x1b[6~", {{0x51, 0xE0}}},
      {"F1", "\x1bOP", {{0x3B, 0x00}}},
      {"F5", "\x1b[15~", {{0x3F, 0x00}}},
      {"F12", "\x1b[24~", {{0x86, 0x00}}},
      {"an unknown sequence is still a key", "\x1b[99~", {{0x01, 0x1B}}},
      {"a number past an int's, no F5 by overflow", "\x1b[4294967311~", {{0x01, 0x1B}}},
      // rxvt-unicode's modifiers, as its manual's "Key Codes" gives them.
      {"rxvt-unicode Shift+Home", "\x1b[7$", {{0x47, 0xE0}}},
      {"rxvt-unicode Shift+End", "\x1b[8$", {{0x4F, 0xE0}}},
      {"rxvt-unicode Shift+Delete", "\x1b[3$", {{0x53, 0xE0}}},
      {"rxvt-unicode Ctrl+Insert", "\x1b[2^", {{0x52, 0xE0}}},
      {"rxvt-unicode Ctrl+Page Up", "\x1b[5^", {{0x49, 0xE0}}},
      {"rxvt-unicode Ctrl+Shift+Insert", "\x1b[2@", {{0x52, 0xE0}}},
      {"rxvt-unicode Ctrl+Shift+Page Down", "\x1b[6@", {{0x51, 0xE0}}},
      {"rxvt-unicode Shift+Up", "\x1b[a", {{0x48, 0xE0}}},
      {"rxvt-unicode Shift+Left", "\x1b[d", {{0x4B, 0xE0}}},
      {"rxvt-unicode Ctrl+Up", "\x1bOa", {{0x48, 0xE0}}},
      {"rxvt-unicode Ctrl+Right", "\x1bOc", {{0x4D, 0xE0}}},
      {"rxvt-unicode Ctrl+F1", "\x1b[11^", {{0x3B, 0x00}}},
      {"rxvt-unicode Shift+F3", "\x1b[25~", {{0x3D, 0x00}}},
      {"rxvt-unicode Shift+F10", "\x1b[34~", {{0x44, 0x00}}},
      {"rxvt-unicode Ctrl+Shift+F12", "\x1b[24@", {{0x86, 0x00}}},
      {"rxvt-unicode Shift+Home and then a key", "\x1b[7$y", {{0x47, 0xE0}, {0x15, 'y'}}},
      {"a mode's report is still no key", "\x1b[?2026;2$y", {}},
      {"a character of another alphabet", "\xc3\xa9", {{0x39, ' '}}},
      {"two keys", "ab", {{0x1E, 'a'}, {0x30, 'b'}}},
      {"the terminal's answers are no keys",
       "\x1bP>|XTerm(379)\x1b\\\x1b[?2026;2$y\x1b[?64;1;2c",
       {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Typed(c.bytes), c.keys) << c.name;
  }
}

TEST(TerminalKeys, ASequenceSplitAcrossReadsIsOneKey) {
  TerminalKeyReader reader;
  std::vector<KeyEvent> events;
  reader.Feed(reinterpret_cast<const uint8_t*>("\x1b"), 1, events);
  EXPECT_TRUE(events.empty());  // held: it may begin a sequence
  reader.Feed(reinterpret_cast<const uint8_t*>("[1"), 2, events);
  EXPECT_TRUE(events.empty());
  // The cut falls inside the number: the 1 kept from the read before and this 5 must make 15, F5's
  // number. The ~ ends the sequence, so the key comes out without a Flush.
  reader.Feed(reinterpret_cast<const uint8_t*>("5~"), 2, events);
  // An ASSERT, because the lines below index both events.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].scanCode, 0x3F);  // F5, press and release
  EXPECT_TRUE(events[0].pressed);
  EXPECT_FALSE(events[1].pressed);
}
