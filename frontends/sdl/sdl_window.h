// The advert's window: shows what the emulated PC hands over at each
// retrace, and turns the host's keyboard and window events into what the
// PC would have seen. The picture goes through the GPU where there is a
// real one, else it is drawn in software into SDL's window surface
// (present_path.h; ADVERT_RENDERING=gpu or software forces either), and
// never more often than the display refreshes.

#pragma once

#include <SDL.h>

#include <functional>
#include <memory>

#include "display/emulated/emulated_pc.h"
#include "frontends/process/result.h"
#include "frontends/sdl/present_path.h"
#include "frontends/sdl/presenter.h"
#include "frontends/sdl/refresh_pacing.h"

class SdlWindow {
 public:
  // Opens the window, or says why it cannot: kNoDisplay where no display
  // answers where the environment points; the world's where a setting
  // (ADVERT_RENDERING, ADVERT_REFRESH_HZ, SDL_VIDEODRIVER) is not one of
  // its values, or a display answered but gave no window for the advert.
  static Result<std::unique_ptr<SdlWindow>> Open();
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Hands over one retrace's picture, shown unless the display would not
  // show it (then false); text mode shows as black.
  bool Present(const Screen& screen);

  struct Events {
    std::function<void(const KeyEvent&)> key;  // a key for the PC
    std::function<void()> close;               // the window was closed
  };
  // Handles what has happened since the last call, without waiting. F11
  // and Alt+Enter toggle fullscreen and go no further; with no window
  // manager to make it so, the window covers the screen itself.
  void HandleEvents(const Events& events);

 private:
  SdlWindow(SDL_Window* window, std::unique_ptr<Presenter> presenter);
  void ToggleFullscreen();
  // Takes the refresh rate of the display the window is on.
  void FollowDisplay();
  // After a picture that took `cost` to present: a smaller picture when
  // presenting does not keep up.
  void AffordPresenting(vga::Dots cost);

  SDL_Window* window_;
  std::unique_ptr<Presenter> presenter_;
  PresentationPacer pacer_;
  int refreshOverride_ = 0;  // ADVERT_REFRESH_HZ, 0 when unset
  bool replanNeeded_ = true;
  bool destroyedSeen_ = false;  // another X client destroyed the window
  int presentsTooSlow_ = 0;     // one after another, for the picture's size
  // Full screen without a window manager: the window, borderless, covers
  // the screen, and goes back to where it was and its size.
  bool covering_ = false;
  SDL_Rect uncovered_{};
};
