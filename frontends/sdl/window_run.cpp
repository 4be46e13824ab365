#include "frontends/sdl/window_run.h"

#include <cstdio>
#include <memory>
#include <string>

#include "advert/advert.h"
#include "display/emulated/standard_output.h"
#include "frontends/sdl/sdl_window.h"
#include "frontends/sdl/signals.h"

namespace {

constexpr uint8_t kEscapeScanCode = 0x01;

// Closing the window and the stop signals are key presses: the advert
// winds down as it would for any key. A machine held by Pause takes the
// first press only to resume, so it gets a second.
void PressStopKey(EmulatedPc& pc) {
  const bool held = pc.Keyboard().Paused();
  pc.PressAndRelease(kEscapeScanCode);
  if (held) {
    pc.PressAndRelease(kEscapeScanCode);
  }
}

}  // namespace

void WriteClosingLines(const uint8_t* bytes, size_t count) {
  // The closing lines are the only output: from their first byte to the
  // end of the run, Ctrl-C ends the program as it does on DOS.
  BeginClosingLines();
  WriteToProcessStandardOutput(bytes, count);
}

int RunAdvertInWindow(const std::function<void(const Screen&)>& presented) {
  std::string error;
  std::unique_ptr<SdlWindow> window = SdlWindow::Open(error);
  if (!window) {
    std::fprintf(stderr, "advert: %s\n", error.c_str());
    return 1;
  }

  RealTimeClock clock;
  EmulatedPc pc(clock);
  pc.SetStandardOutput(WriteClosingLines);
  const SdlWindow::Events events{[&](const KeyEvent& key) { pc.KeyArrives(key); },
                                 [&] { PressStopKey(pc); }};
  pc.SetRetraceObserver([&](const Screen& screen) {
    window->Present(screen);
    if (presented) {
      presented(screen);
    }
    window->HandleEvents(events);
    if (TakeSignalAsKey()) {
      PressStopKey(pc);
    }
  });

  ActiveMachine active(pc);
  RunAdvert();
  EndOfRun();
  // The text mode's cleared screen, until the window closes with the process.
  window->Present(Screen{0, pc.Now(), pc.Mode(), pc.Pixels(), &pc.Dac().Palette()});
  return 0;
}
