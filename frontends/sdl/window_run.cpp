#include "frontends/sdl/window_run.h"

#include <cstdio>
#include <memory>
#include <string>

#include "advert/advert.h"
#include "frontends/live/live_run.h"
#include "frontends/live/signals.h"
#include "frontends/sdl/sdl_window.h"

int RunAdvertInWindow(const std::function<void(const Screen&)>& presented, bool sayWhyNoWindow) {
  std::string error;
  std::unique_ptr<SdlWindow> window = SdlWindow::Open(error);
  if (!window) {
    if (!sayWhyNoWindow) {
      return kNoWindow;
    }
    std::fprintf(stderr, "advert: %s\n", error.c_str());
    return 1;
  }

  // Where presenting waits for the display's refresh, a present can take
  // a refresh period: only more than a tenth of a second behind is then a
  // stall.
  constexpr vga::Dots kRefreshStall = vga::kPixelClockHz / 10;
  RealTimeClock clock(RealTimeClock::SleepOnMonotonicClock,
                      window->OnTheGpu() ? kRefreshStall : vga::kDotsPerFrame);
  EmulatedPc pc(clock);
  pc.SetStandardOutput(WriteClosingLines);
  const SdlWindow::Events events{[&](const KeyEvent& key) { pc.KeyArrives(key); },
                                 [&] { PressStopKey(pc); }};
  pc.SetRetraceObserver([&](const Screen& screen) {
    if (window->Present(screen) && presented) {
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
  window->Present(pc.CurrentScreen());
  return 0;
}
