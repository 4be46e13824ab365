#include "frontends/sdl/window_run.h"

#include <memory>

#include "frontends/live/live_run.h"
#include "frontends/sdl/sdl_window.h"

namespace {

// The window's part of the live run.
class WindowShell final : public LiveShell {
 public:
  WindowShell(SdlWindow& window, const std::function<void(const Screen&)>& presented)
      : window_(window), presented_(presented) {}

  void Start(EmulatedPc& pc) override {
    events_ = {[&pc](const KeyEvent& key) { pc.KeyArrives(key); }, [&pc] { PressStopKey(pc); }};
  }
  void Retrace(EmulatedPc&, const Screen& screen) override {
    if (window_.Present(screen) && presented_) {
      presented_(screen);
    }
    window_.HandleEvents(events_);
  }
  // The text mode's cleared screen, until the window closes with the
  // process.
  void End(EmulatedPc& pc) override { window_.Present(pc.CurrentScreen()); }

 private:
  SdlWindow& window_;
  const std::function<void(const Screen&)>& presented_;
  SdlWindow::Events events_;
};

}  // namespace

Outcome RunAdvertInWindow(const std::function<void(const Screen&)>& presented) {
  Result<std::unique_ptr<SdlWindow>> window = SdlWindow::Open();
  if (!window) {
    return window.failure();
  }
  WindowShell shell(**window, presented);
  LiveSettings settings;
  // On either path a present may take longer than a retrace: waiting for
  // the refresh on the GPU's, a very large window on either. The clock
  // lives through that time (the pacer presents none of the retraces it
  // catches up) rather than drop it and slow the advert.
  settings.stall = kRefreshStall;
  RunLive(shell, settings);
  return Done{};
}
