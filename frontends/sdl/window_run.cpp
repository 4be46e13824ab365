#include "frontends/sdl/window_run.h"

#include <cstdio>
#include <memory>
#include <string>

#include "frontends/live/live_run.h"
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

  LiveShell shell;
  shell.stall = window->OnTheGpu() ? kRefreshStall : kSleepingStall;
  SdlWindow::Events events;
  shell.start = [&](EmulatedPc& pc) {
    events = {[&pc](const KeyEvent& key) { pc.KeyArrives(key); }, [&pc] { PressStopKey(pc); }};
  };
  shell.retrace = [&](EmulatedPc&, const Screen& screen) {
    if (window->Present(screen) && presented) {
      presented(screen);
    }
    window->HandleEvents(events);
  };
  // The text mode's cleared screen, until the window closes with the process.
  shell.end = [&](EmulatedPc& pc) { window->Present(pc.CurrentScreen()); };
  RunLive(shell);
  return 0;
}
