// The advert's window: shows what the emulated PC hands over at each
// retrace, and turns the host's keyboard and window events into what the
// PC would have seen. Drawn in software into SDL's window surface, which
// costs a fraction of what SDL's renderer costs where there is no GPU.

#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "display/emulated/emulated_pc.h"
#include "frontends/sdl/picture_scaler.h"

class SdlWindow {
 public:
  // Opens the window, or says in `error` why it cannot.
  static std::unique_ptr<SdlWindow> Open(std::string& error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Shows one retrace's picture; text mode shows as black.
  void Present(const Screen& screen);

  struct Events {
    std::function<void(const KeyEvent&)> key;  // a key for the PC
    std::function<void()> close;               // the window was closed
  };
  // Handles what has happened since the last call, without waiting. F11
  // and Alt+Enter toggle fullscreen and go no further.
  void HandleEvents(const Events& events);

 private:
  explicit SdlWindow(SDL_Window* window);
  bool Replan();
  void ToggleFullscreen();

  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;  // owned by the window
  PictureScaler scaler_;
  PictureRect rect_{};
  PixelLayout layout_{};
  bool direct_ = false;             // the surface takes 32-bit pixels as they are drawn
  SDL_Surface* staging_ = nullptr;  // otherwise drawn here and converted
  bool wholeWindowDirty_ = true;
  bool replanNeeded_ = true;
};
