// The PC the advert runs on when there is no PC: a VGA in mode 13h and
// mode 03h (DAC, display memory, input status register), the video BIOS's
// mode switch and character set, the keyboard BIOS and its buffer, the
// processor's interrupt flag, and DOS's standard output.
//
// The advert reaches it through the free functions of display.h and
// machine.h, which go to the machine made active with ActiveMachine. The
// host side (a front end, a recorder, a test) drives it through the rest:
// it chooses the clock, hands in key presses, and is handed the picture at
// the start of every vertical retrace.

#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>

#include "display/display.h"
#include "display/emulated/clock.h"
#include "display/emulated/keyboard_bios.h"
#include "display/emulated/text_screen.h"
#include "display/emulated/vga_dac.h"
#include "display/emulated/vga_timing.h"

// The picture as it stands at the start of a retrace.
struct Screen {
  uint64_t retrace;  // retraces are numbered from 0, from time 0
  vga::Dots time;
  uint8_t mode;                       // 13h: `pixels`; 03h: `textPage` and `cursor`
  const uint8_t* pixels;              // kFrameBufferSize bytes of palette indices
  const PaletteSnapshot* palette;     // as the DAC holds it
  const uint8_t* textPage = nullptr;  // text::kPageBytes bytes at B800h
  text::Cursor cursor{};
  const uint8_t* font = nullptr;  // the character set text mode shows, as GlyphTable
  // For each of the kScreenHeight rows of `pixels`, how many stores it
  // has taken: a row whose count is as it was is as it was. nullptr where
  // not known.
  const uint64_t* rowStores = nullptr;
};

// One port access by the program, for tests that check how it was made.
struct PortAccess {
  uint16_t port;
  uint8_t value;
  bool write;
  bool interruptsEnabled;
  vga::Dots time;
};

// What a real PC's ROMs would hold: the character set the BIOS points at
// and the palette it loads with mode 13h.
struct PcRom {
  GlyphTable font;
  PaletteSnapshot defaultPalette;
  static PcRom Builtin();
};

class EmulatedPc {
 public:
  // Where the video BIOS keeps its 8 x 16 character set.
  static constexpr FarAddress kFontAddress{0xC000, 0x3A00};

  explicit EmulatedPc(Clock& clock, const PcRom& rom = PcRom::Builtin());

  // The processor's view.
  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);
  void DisableInterrupts();
  void EnableInterrupts();
  uint8_t FarLoad(uint16_t segment, uint16_t offset) const;
  // Anything may be written through this: every row counts as stored to.
  std::array<uint8_t, 0x10000>& GraphicsMemory() {
    StoredEverywhere();
    return graphicsMemory_;
  }
  // Each store flags its block (blockStored_); a word's second byte may be
  // the next block's first, which a block's flag covers too.
  void StoreGraphicsByte(uint16_t offset, uint8_t value) {
    graphicsMemory_[offset] = value;
    blockStored_[offset >> kStoreBlockBits] = 1;
  }
  uint8_t LoadGraphicsByte(uint16_t offset) const { return graphicsMemory_[offset]; }
  // Little-endian, the offset wrapping within the segment as on the PC.
  void StoreGraphicsWord(uint16_t offset, uint16_t value) {
    if (std::endian::native == std::endian::little && offset != kLastOffset) {
      std::memcpy(&graphicsMemory_[offset], &value, sizeof value);
      blockStored_[offset >> kStoreBlockBits] = 1;
      return;
    }
    StoreGraphicsByte(offset, static_cast<uint8_t>(value & 0xFF));
    StoreGraphicsByte(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
  }
  uint16_t LoadGraphicsWord(uint16_t offset) const {
    if (std::endian::native == std::endian::little && offset != kLastOffset) {
      uint16_t value;
      std::memcpy(&value, &graphicsMemory_[offset], sizeof value);
      return value;
    }
    return static_cast<uint16_t>(graphicsMemory_[offset] |
                                 graphicsMemory_[static_cast<uint16_t>(offset + 1)] << 8);
  }

  // Video BIOS, keyboard BIOS, DOS.
  void SetVideoMode(uint8_t mode);
  bool KeyWaiting();
  void TakeKey();  // waits, retrace by retrace, while the buffer is empty
  void WriteStandardOutput(const uint8_t* bytes, size_t count);

  // After the program: the machine goes on showing its screen for
  // `retraces` more retraces, as a PC does once a program has ended.
  void Idle(uint64_t retraces);

  // The outside world's view.
  void KeyArrives(const KeyEvent& event);  // held back while interrupts are disabled
  void PressAndRelease(uint8_t scanCode, bool extended = false);
  KeyboardBios& Keyboard() { return keyboard_; }
  const VgaDac& Dac() const { return dac_; }
  uint8_t Mode() const { return mode_; }
  bool InterruptsEnabled() const { return interruptsEnabled_; }
  vga::Dots Now() { return clock_.Now(); }
  uint64_t RetracesShown() const { return retracesShown_; }
  const uint8_t* Pixels() const { return graphicsMemory_.data(); }
  const uint8_t* TextPage() const { return textMemory_.data(); }
  text::Cursor Cursor() const { return cursor_; }
  // The screen as it stands now, numbered as the last retrace shown.
  Screen CurrentScreen();

  // Called at the start of every retrace the machine lives through; the
  // observer may hand in keys. On a real-time clock that fell behind, the
  // retraces it missed are skipped.
  void SetRetraceObserver(std::function<void(const Screen&)> observer);
  // Called each time the program asks whether a key is waiting, before it
  // is answered.
  void SetKeyPollObserver(std::function<void()> observer);
  void SetPortObserver(std::function<void(const PortAccess&)> observer);
  // Where standard output goes; by default the process's own.
  void SetStandardOutput(std::function<void(const uint8_t*, size_t)> sink);
  // Whether standard output is also the console, as on a PC where it is
  // not redirected: in text mode it then goes onto the text screen
  // through the BIOS teletype as well as to the sink. Off by default.
  void SetConsoleShowsStandardOutput(bool shows) { consoleShowsOutput_ = shows; }

 private:
  void AdvanceTo(vga::Dots target);
  void ShowRetrace(uint64_t retrace, vga::Dots time);
  void DeliverHeldKeys();
  void StoredEverywhere();
  // The rows stored to since, counted.
  const uint64_t* RowStores();

  Clock& clock_;
  PcRom rom_;
  VgaDac dac_;
  KeyboardBios keyboard_;
  std::array<uint8_t, 0x10000> graphicsMemory_{};    // segment A000h
  std::array<uint8_t, 0x8000> textMemory_{};         // segment B800h
  std::array<uint64_t, kScreenHeight> rowStores_{};  // as Screen::rowStores
  // Each block of the segment stored to since RowStores, or the byte
  // just past it by a word's store.
  static constexpr int kStoreBlockBits = 8;
  static constexpr uint16_t kLastOffset = 0xFFFF;
  std::array<uint8_t, (0x10000 >> kStoreBlockBits)> blockStored_{};
  uint8_t mode_ = kTextMode;
  text::Cursor cursor_{};
  bool consoleShowsOutput_ = false;
  bool interruptsEnabled_ = true;
  std::deque<KeyEvent> heldKeys_;
  uint64_t nextRetrace_;
  uint64_t retracesShown_ = 0;
  bool statusReadBefore_ = false;
  vga::Dots lastStatusTime_ = 0;
  uint8_t lastStatusValue_ = 0;
  std::function<void(const Screen&)> retraceObserver_;
  std::function<void()> keyPollObserver_;
  std::function<void(const PortAccess&)> portObserver_;
  std::function<void(const uint8_t*, size_t)> standardOutput_;
};

// Makes a machine the one the advert's display calls go to, for as long as
// this lives. One at a time.
class ActiveMachine {
 public:
  explicit ActiveMachine(EmulatedPc& pc);
  ~ActiveMachine();
  ActiveMachine(const ActiveMachine&) = delete;
  ActiveMachine& operator=(const ActiveMachine&) = delete;
};
