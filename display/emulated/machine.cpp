// The advert's display and machine calls, answered by the active emulated PC.

#include "display/machine.h"

#include <cstdio>
#include <cstdlib>

#include "display/display.h"
#include "display/emulated/emulated_pc.h"

namespace {

// Not owned: ActiveMachine sets and clears it, and it is null whenever no such object is alive.
EmulatedPc* activeMachine = nullptr;

// The calls below have no way to report a missing machine, so a null pointer ends the process with
// a message here instead of being dereferenced.
EmulatedPc& Machine() {
  if (activeMachine == nullptr) {
    std::fputs("advert: display call with no emulated PC active\n", stderr);
    std::abort();
  }
  return *activeMachine;
}

}  // namespace

// Keeps the address of pc, which must therefore outlive this object. A second one alive at the
// same time aborts, so the destructor can reset to null with no earlier machine to restore.
ActiveMachine::ActiveMachine(EmulatedPc& pc) {
  if (activeMachine != nullptr) {
    std::fputs("advert: two emulated PCs made active at once\n", stderr);
    std::abort();
  }
  activeMachine = &pc;
}

ActiveMachine::~ActiveMachine() {
  activeMachine = nullptr;
}

uint8_t PortIn(uint16_t port) {
  return Machine().In(port);
}
void PortOut(uint16_t port, uint8_t value) {
  Machine().Out(port, value);
}
void DisableInterrupts() {
  Machine().DisableInterrupts();
}
void EnableInterrupts() {
  Machine().EnableInterrupts();
}

void FrameStoreByte(uint16_t offset, uint8_t value) {
  Machine().StoreGraphicsByte(offset, value);
}

uint8_t FrameLoadByte(uint16_t offset) {
  return Machine().LoadGraphicsByte(offset);
}

void FrameStoreWord(uint16_t offset, uint16_t value) {
  Machine().StoreGraphicsWord(offset, value);
}

uint16_t FrameLoadWord(uint16_t offset) {
  return Machine().LoadGraphicsWord(offset);
}

uint8_t FarLoadByte(uint16_t segment, uint16_t offset) {
  return Machine().FarLoad(segment, offset);
}

void WriteStandardOutput(const uint8_t* bytes, uint16_t count) {
  Machine().WriteStandardOutput(bytes, count);
}

void SetVideoMode(uint8_t mode) {
  Machine().SetVideoMode(mode);
}
// A constant of the class, so this call works even with no machine active.
FarAddress LocateFont() {
  return EmulatedPc::kFontAddress;
}
bool KeyPending() {
  return Machine().KeyWaiting();
}
void ReadKey() {
  Machine().TakeKey();
}
