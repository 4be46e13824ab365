/*
 * Answers the program's port, memory, BIOS and output calls and hands the picture to the host.
 * Polling the retrace bit, taking a key from an empty buffer and idling move time on through
 * AdvanceTo, which shows retraces to the observer. Keys queue in heldKeys_ and reach the keyboard
 * only while interrupts are enabled. Stores to graphics memory set block flags, which RowStores
 * turns into row counts.
 */
#include "display/emulated/emulated_pc.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "display/emulated/default_palette.h"
#include "display/emulated/font_8x16.h"
#include "display/emulated/standard_output.h"
#include "display/machine.h"

namespace {

constexpr uint32_t kLinearAddressMask = 0xFFFFF;
constexpr uint32_t kGraphicsMemoryBase = 0xA0000;
constexpr uint32_t kTextMemoryBase = 0xB8000;
constexpr uint8_t kOpenBus = 0xFF;

uint32_t Linear(uint16_t segment, uint16_t offset) {
  return ((static_cast<uint32_t>(segment) << 4) + offset) & kLinearAddressMask;
}

}  // namespace

PcRom PcRom::Builtin() {
  PcRom rom{};
  std::memcpy(rom.font, kBuiltinFont8x16, sizeof rom.font);
  rom.defaultPalette = Mode13DefaultPalette();
  return rom;
}

EmulatedPc::EmulatedPc(Clock& clock, const PcRom& rom)
    : clock_(clock),
      rom_(rom),
      nextRetrace_(vga::FirstRetraceFrom(clock.Now())),
      standardOutput_(WriteToProcessStandardOutput) {
  SetVideoMode(kTextMode);
}

uint8_t EmulatedPc::In(uint16_t port) {
  uint8_t value = kOpenBus;
  switch (port) {
    case kDacDataPort:
      value = dac_.ReadData();
      break;
    case kInputStatus1Port: {
      // Reading the status takes no time; reading it again and finding it
      // unchanged is the program polling, so time moves on to the moment
      // it changes. That way a wait takes exactly as long as it must.
      vga::Dots now = clock_.Now();
      value = vga::InVerticalRetrace(now) ? kVerticalRetraceBit : 0;
      // Take two calls of WaitRetrace in a row on a virtual clock: the second call's first read
      // repeats the set bit, so time moves to the retrace's end and it gets 0. Its next read
      // repeats that 0 and moves on to the next retrace's start.
      if (statusReadBefore_ && lastStatusTime_ == now && lastStatusValue_ == value) {
        AdvanceTo(vga::NextRetraceEdge(now));
        now = clock_.Now();
        value = vga::InVerticalRetrace(now) ? kVerticalRetraceBit : 0;
      }
      statusReadBefore_ = true;
      lastStatusTime_ = now;
      lastStatusValue_ = value;
      break;
    }
    default:
      break;
  }
  if (portObserver_) {
    portObserver_({port, value, false, interruptsEnabled_, clock_.Now()});
  }
  return value;
}

void EmulatedPc::Out(uint16_t port, uint8_t value) {
  // Told before the write takes effect; In tells its observer after the read, with the time as
  // polling left it.
  if (portObserver_) {
    portObserver_({port, value, true, interruptsEnabled_, clock_.Now()});
  }
  switch (port) {
    case kDacWriteIndexPort:
      dac_.SetWriteIndex(value);
      break;
    case kDacReadIndexPort:
      dac_.SetReadIndex(value);
      break;
    case kDacDataPort:
      dac_.WriteData(value);
      break;
    default:
      break;
  }
}

void EmulatedPc::DisableInterrupts() {
  interruptsEnabled_ = false;
}

void EmulatedPc::EnableInterrupts() {
  interruptsEnabled_ = true;
  DeliverHeldKeys();
}

uint8_t EmulatedPc::FarLoad(uint16_t segment, uint16_t offset) const {
  const uint32_t address = Linear(segment, offset);
  const uint32_t font = Linear(kFontAddress.segment, kFontAddress.offset);
  // C000h:3A00h is C3A00h, so the 4096 bytes of glyphs run to C49FFh.
  if (address >= font && address < font + kGlyphTableSize) {
    return rom_.font[address - font];
  }
  if (address >= kGraphicsMemoryBase && address < kGraphicsMemoryBase + graphicsMemory_.size()) {
    return graphicsMemory_[address - kGraphicsMemoryBase];
  }
  if (address >= kTextMemoryBase && address < kTextMemoryBase + textMemory_.size()) {
    return textMemory_[address - kTextMemoryBase];
  }
  return kOpenBus;
}

void EmulatedPc::SetVideoMode(uint8_t mode) {
  mode_ = mode;
  graphicsMemory_.fill(0);
  // Clearing counts as storing, or a viewer that compares row counts would keep the old picture.
  StoredEverywhere();
  text::ClearPage(textMemory_.data());
  cursor_ = text::Cursor{};
  dac_.LoadPalette(mode == kTextMode ? text::Mode03DefaultPalette() : rom_.defaultPalette);
}

bool EmulatedPc::KeyWaiting() {
  // Called before the buffer is looked at, so a key the observer hands in can answer this very
  // poll.
  if (keyPollObserver_) {
    keyPollObserver_();
  }
  return !keyboard_.Empty();
}

void EmulatedPc::TakeKey() {
  Keystroke key{};
  // The key has to arrive while AdvanceTo runs, for instance from the retrace observer, and with
  // interrupts enabled, or it stays held.
  while (!keyboard_.Take(key)) {
    AdvanceTo(vga::RetraceStart(nextRetrace_));
  }
}

void EmulatedPc::Idle(uint64_t retraces) {
  // With retrace 10 next, Idle(3) waits for the start of 12 and shows 10, 11 and 12. For 0 the
  // subtraction would name a retrace already gone.
  if (retraces > 0) {
    AdvanceTo(vga::RetraceStart(nextRetrace_ + retraces - 1));
  }
}

void EmulatedPc::WriteStandardOutput(const uint8_t* bytes, size_t count) {
  if (consoleShowsOutput_ && mode_ == kTextMode) {
    text::Teletype(textMemory_.data(), cursor_, bytes, count);
  }
  standardOutput_(bytes, count);
}

void EmulatedPc::KeyArrives(const KeyEvent& event) {
  // Queued even when it can be delivered at once, so that no key overtakes one still held.
  heldKeys_.push_back(event);
  DeliverHeldKeys();
}

void EmulatedPc::PressAndRelease(uint8_t scanCode, bool extended) {
  KeyArrives({scanCode, extended, true});
  KeyArrives({scanCode, extended, false});
}

void EmulatedPc::DeliverHeldKeys() {
  while (interruptsEnabled_ && !heldKeys_.empty()) {
    const KeyEvent event = heldKeys_.front();
    heldKeys_.pop_front();
    keyboard_.HandleKey(event);
  }
}

void EmulatedPc::AdvanceTo(vga::Dots target) {
  for (;;) {
    const vga::Dots start = vga::RetraceStart(nextRetrace_);
    // While Pause holds the machine the program stands still but the
    // display goes on, retrace after retrace, until a key resumes it.
    if (start > target && !keyboard_.Paused()) {
      break;
    }
    clock_.WaitUntil(start);
    // Behind after a stall: show the latest retrace, not every one missed.
    const uint64_t latest = std::max(nextRetrace_, vga::FirstRetraceFrom(clock_.Now() + 1) - 1);
    // With 5 next and the clock jumped to just after the start of 9, only 9 is shown,
    // retracesShown_ grows by one and 10 comes next.
    ShowRetrace(latest, vga::RetraceStart(latest));
    // Moves on only after the observer returns: an observer that made the machine wait would be
    // shown the same retrace again.
    nextRetrace_ = latest + 1;
    if (clock_.Now() > target && !keyboard_.Paused()) {
      return;
    }
  }
  // No retrace starts between here and the target, so the rest is a plain wait.
  clock_.WaitUntil(target);
}

void EmulatedPc::ShowRetrace(uint64_t retrace, vga::Dots time) {
  ++retracesShown_;
  if (retraceObserver_) {
    // The pointers lead into the machine's own memory, so an observer that wants to keep a picture
    // must copy it.
    retraceObserver_(Screen{retrace, time, mode_, graphicsMemory_.data(), &dac_.Palette(),
                            textMemory_.data(), cursor_, rom_.font, RowStores()});
  }
}

Screen EmulatedPc::CurrentScreen() {
  // Before the first retrace there is no last one, and the number stays 0.
  const uint64_t last = nextRetrace_ > 0 ? nextRetrace_ - 1 : 0;
  return Screen{last,
                clock_.Now(),
                mode_,
                graphicsMemory_.data(),
                &dac_.Palette(),
                textMemory_.data(),
                cursor_,
                rom_.font,
                rowStores_.data()};
}

void EmulatedPc::StoredEverywhere() {
  blockStored_.fill(1);
}

const uint64_t* EmulatedPc::RowStores() {
  // A row counts as stored to where any block it touches was, or the one
  // before it: now and then a row more than was, never one less.
  for (size_t y = 0; y < rowStores_.size(); ++y) {
    const size_t start = y * kScreenWidth;
    // Row 4 starts at 1280, the first byte of block 5. A word stored at 1279 flags only block 4
    // yet changes that byte, so the search starts from the block of 1279.
    const size_t first = (start == 0 ? 0 : start - 1) >> kStoreBlockBits;
    const size_t last = (start + kScreenWidth - 1) >> kStoreBlockBits;
    for (size_t b = first; b <= last; ++b) {
      if (blockStored_[b] != 0) {
        // Grows by at most one a call, however many stores hit the row: only a change in the count
        // means something.
        ++rowStores_[y];
        break;
      }
    }
  }
  blockStored_.fill(0);
  return rowStores_.data();
}

void EmulatedPc::SetRetraceObserver(std::function<void(const Screen&)> observer) {
  retraceObserver_ = std::move(observer);
}

void EmulatedPc::SetKeyPollObserver(std::function<void()> observer) {
  keyPollObserver_ = std::move(observer);
}

void EmulatedPc::SetPortObserver(std::function<void(const PortAccess&)> observer) {
  portObserver_ = std::move(observer);
}

void EmulatedPc::SetStandardOutput(std::function<void(const uint8_t*, size_t)> sink) {
  standardOutput_ = std::move(sink);
}
