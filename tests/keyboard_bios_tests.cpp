/*
 * Checks how key events become keystrokes in the BIOS buffer and how a program takes them out. The
 * first tests feed a KeyboardBios directly: presses change the shift and lock state, pause the
 * machine or store a scan code with a character, and draining the buffer shows what was stored.
 * The last three go through the emulated machine, where the interrupt flag and the retrace clock
 * decide when a key arrives.
 */
#include <gtest/gtest.h>

#include <vector>

#include "display/emulated/keyboard_bios.h"
#include "display/machine.h"
#include "machine_fixture.h"

namespace {

constexpr uint8_t kLeftShift = 0x2A, kRightShift = 0x36, kCtrl = 0x1D, kAlt = 0x38;
constexpr uint8_t kCapsLock = 0x3A, kNumLock = 0x45, kScrollLock = 0x46;

// Empties the buffer as it reads, so a second call finds only what was stored since.
std::vector<Keystroke> Drain(KeyboardBios& bios) {
  std::vector<Keystroke> keys;
  Keystroke k{};
  while (bios.Take(k)) {
    keys.push_back(k);
  }
  return keys;
}

void Press(KeyboardBios& bios, uint8_t scan, bool extended = false) {
  bios.HandleKey({scan, extended, true});
}
void Release(KeyboardBios& bios, uint8_t scan, bool extended = false) {
  bios.HandleKey({scan, extended, false});
}

}  // namespace

TEST(KeyboardBios, StoresWhatAnAtBiosStoresForAPress) {
  struct Case {
    const char* name;
    std::vector<uint8_t> held;  // modifiers held down first
    uint8_t scan;
    bool extended;
    // The stored scan code is not always the pressed one: Shift F10 goes from 44h to 5Dh, F12 from
    // 58h to 86h, and keypad Enter gets E0h, which sets it apart from Enter.
    Keystroke expected;
  } cases[] = {
      {"a", {}, 0x1E, false, {0x1E, 'a'}},
      {"Shift a", {kLeftShift}, 0x1E, false, {0x1E, 'A'}},
      {"right Shift 2", {kRightShift}, 0x03, false, {0x03, '@'}},
      {"Ctrl c", {kCtrl}, 0x2E, false, {0x2E, 0x03}},
      {"Alt x", {kAlt}, 0x2D, false, {0x2D, 0x00}},
      {"Esc", {}, 0x01, false, {0x01, 0x1B}},
      {"Enter", {}, 0x1C, false, {0x1C, 0x0D}},
      {"Space", {}, 0x39, false, {0x39, ' '}},
      {"Backspace", {}, 0x0E, false, {0x0E, 0x08}},
      {"slash", {}, 0x35, false, {0x35, '/'}},
      {"F1", {}, 0x3B, false, {0x3B, 0x00}},
      {"Shift F10", {kLeftShift}, 0x44, false, {0x5D, 0x00}},
      {"F12", {}, 0x58, false, {0x86, 0x00}},
      {"keypad 7 without Num Lock", {}, 0x47, false, {0x47, 0x00}},
      {"keypad dot without Num Lock", {}, 0x53, false, {0x53, 0x00}},
      {"grey Up", {}, 0x48, true, {0x48, 0xE0}},
      {"grey Delete", {}, 0x53, true, {0x53, 0xE0}},
      {"keypad Enter", {}, 0x1C, true, {0xE0, 0x0D}},
      {"keypad slash", {}, 0x35, true, {0xE0, '/'}},
  };
  for (const Case& c : cases) {
    KeyboardBios bios;
    for (uint8_t m : c.held) {
      Press(bios, m);
    }
    Press(bios, c.scan, c.extended);
    const auto keys = Drain(bios);
    // Exactly one keystroke: the modifiers held first must add none.
    ASSERT_EQ(keys.size(), 1u) << c.name;
    EXPECT_EQ(keys[0].scanCode, c.expected.scanCode) << c.name;
    EXPECT_EQ(keys[0].charCode, c.expected.charCode) << c.name;
  }
}

// These keys only change how later keys are read, so the buffer must stay empty, for the extended
// forms too.
TEST(KeyboardBios, LoneModifiersAndLocksStoreNothing) {
  KeyboardBios bios;
  for (uint8_t m : {kLeftShift, kRightShift, kCtrl, kAlt, kCapsLock, kNumLock, kScrollLock}) {
    Press(bios, m);
    Release(bios, m);
  }
  Press(bios, kCtrl, true);       // right Ctrl
  Press(bios, kAlt, true);        // right Alt
  Press(bios, kLeftShift, true);  // the fake Shift of grey keys
  EXPECT_TRUE(bios.Empty());
}

TEST(KeyboardBios, ShiftStateFollowsPressesReleasesAndLocks) {
  KeyboardBios bios;
  Press(bios, kLeftShift);
  Release(bios, kLeftShift);
  Press(bios, 0x1E);  // a, Shift let go
  // The press turns Caps Lock on and the release leaves it on, so the next a is stored as A.
  Press(bios, kCapsLock);
  Release(bios, kCapsLock);
  Press(bios, 0x1E);  // A
  Press(bios, 0x02);  // 1: Caps Lock leaves digits alone
  Press(bios, kLeftShift);
  Press(bios, 0x1E);  // a: Shift turns Caps Lock back
  Release(bios, kLeftShift);
  // Num Lock turns the keypad's 47h from a key with character 0 into the digit 7.
  Press(bios, kNumLock);
  Press(bios, 0x47);    // keypad 7
  Release(bios, 0x47);  // releases store nothing
  const auto keys = Drain(bios);
  const std::vector<Keystroke> expected = {
      {0x1E, 'a'}, {0x1E, 'A'}, {0x02, '1'}, {0x1E, 'a'}, {0x47, '7'}};
  EXPECT_EQ(keys, expected);
}

TEST(KeyboardBios, TheBiosOwnKeysPauseBreakAndPrintAsAnAtDoes) {
  struct Case {
    const char* name;
    std::vector<KeyEvent> presses;  // in order; Ctrl is released after each case
    bool paused;
    std::vector<Keystroke> stored;
  } cases[] = {
      {"Pause holds", {kPauseKeyPress}, true, {}},
      {"Ctrl+Num Lock holds", {{kCtrl, false, true}, {kNumLock, false, true}}, true, {}},
      {"modifiers and Num Lock do not resume",
       {kPauseKeyPress, {kLeftShift, false, true}, {kNumLock, false, true}},
       true,
       {}},
      {"the next key resumes and is not stored",
       {kPauseKeyPress, {0x1E, false, true}, {0x30, false, true}},
       false,
       {{0x30, 'b'}}},
      {"Ctrl+Break empties the buffer and stores 0000h",
       {{0x1E, false, true}, {0x30, false, true}, {kCtrl, false, true}, kBreakKeyPress},
       false,
       {{0x00, 0x00}}},
      {"Ctrl+Scroll Lock is Break",
       {{kCtrl, false, true}, {kScrollLock, false, true}},
       false,
       {{0x00, 0x00}}},
      {"Print Screen stores nothing", {{0x37, true, true}}, false, {}},
      {"SysRq stores nothing", {{0x54, false, true}}, false, {}},
  };
  for (const Case& c : cases) {
    // A fresh BIOS for each case, so no held key, lock or pause reaches the next one.
    KeyboardBios bios;
    for (const KeyEvent& e : c.presses) {
      bios.HandleKey(e);
    }
    EXPECT_EQ(bios.Paused(), c.paused) << c.name;
    EXPECT_EQ(Drain(bios), c.stored) << c.name;
  }
  KeyboardBios bios;  // Num Lock pressed while held does not toggle it
  bios.HandleKey(kPauseKeyPress);
  // Num Lock is ignored during the pause, and the space bar (39h) ends the pause without being
  // stored. Keypad 7 then stores character 0; had Num Lock toggled, it would store '7'.
  Press(bios, kNumLock);
  Press(bios, 0x39);
  Press(bios, 0x47);
  EXPECT_EQ(Drain(bios), (std::vector<Keystroke>{{0x47, 0x00}})) << "keypad 7 with Num Lock off";
}

TEST(KeyboardBios, HoldsFifteenOldestFirstAndDropsWhatComesWhenFull) {
  KeyboardBios bios;
  const uint8_t letters[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                             0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24};
  for (uint8_t scan : letters) {
    Press(bios, scan);  // auto-repeat and typing alike: one entry per press
  }
  // Seventeen presses for fifteen places, as in an AT's ring of sixteen words, where one stays
  // free to tell full from empty. The fifteenth press is 22h, g, so the two after it find no room.
  EXPECT_EQ(bios.Count(), 15u);
  EXPECT_FALSE(bios.Store({0x01, 0x1B}));
  Keystroke k{};
  ASSERT_TRUE(bios.Peek(k));
  EXPECT_EQ(k, (Keystroke{0x10, 'q'}));
  const auto keys = Drain(bios);
  ASSERT_EQ(keys.size(), 15u);
  EXPECT_EQ(keys.back(), (Keystroke{0x22, 'g'}));  // h and j were dropped
  // The ring keeps working after wrapping round.
  Press(bios, 0x23);
  ASSERT_TRUE(bios.Take(k));
  EXPECT_EQ(k, (Keystroke{0x23, 'h'}));
}

using KeyboardInterrupts = MachineTest;

TEST_F(KeyboardInterrupts, KeysArrivingWhileDisabledEnterTheBufferOnceEnabled) {
  DisableInterrupts();
  pc.PressAndRelease(0x1E);
  pc.PressAndRelease(0x30);
  EXPECT_FALSE(KeyPending());
  EnableInterrupts();
  // Both keys must arrive, not just the latest, and the Peek below shows that they kept their
  // order.
  ASSERT_EQ(pc.Keyboard().Count(), 2u);
  Keystroke k{};
  pc.Keyboard().Peek(k);
  EXPECT_EQ(k, (Keystroke{0x1E, 'a'}));
}

TEST_F(KeyboardInterrupts, KeyPendingLeavesTheKeyAndReadKeyTakesOnlyTheOldest) {
  pc.PressAndRelease(0x48, true);  // a cursor key: no character, still a key
  pc.PressAndRelease(0x1E);
  EXPECT_TRUE(KeyPending());
  // Asked twice, since a check that took the key would leave too few for ReadKey and the count
  // below.
  EXPECT_TRUE(KeyPending());
  ReadKey();
  ASSERT_EQ(pc.Keyboard().Count(), 1u);
  Keystroke k{};
  pc.Keyboard().Peek(k);
  EXPECT_EQ(k, (Keystroke{0x1E, 'a'}));
}

TEST_F(KeyboardInterrupts, ReadKeyWaitsRetraceByRetraceForAKey) {
  pc.SetRetraceObserver([&](const Screen& s) {
    // The only key comes from this observer, so ReadKey starts on an empty buffer and must itself
    // let emulated time pass; a wait that left the clock still would never end.
    if (s.retrace == 4) {
      pc.PressAndRelease(0x1C);
    }
  });
  ReadKey();
  // ReadKey returns at the very retrace that brought the key, without waiting for another.
  EXPECT_EQ(clock.Now(), vga::RetraceStart(4));
  EXPECT_TRUE(pc.Keyboard().Empty());
}
