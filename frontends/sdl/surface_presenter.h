// The software path: the picture scaled sharply by the processor straight
// into SDL's window surface, kept as the display system's own shared-memory
// image, and only the picture's rectangle sent on. Where there is no GPU
// this costs a fraction of what any renderer does.

#pragma once

#include <SDL.h>

#include "frontends/sdl/presenter.h"

class SurfacePresenter final : public Presenter {
 public:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
  ~SurfacePresenter() override;

  bool Replan() override;
  void Present(const Screen& screen) override;
  PictureRect Rect() const override { return rect_; }
  std::vector<uint32_t> ReadBack() override;

 private:
  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;  // owned by the window
  PictureScaler scaler_;
  PictureRect rect_{};
  PixelLayout layout_{};
  bool direct_ = false;             // the surface takes 32-bit pixels as they are drawn
  SDL_Surface* staging_ = nullptr;  // otherwise drawn here and converted
  bool wholeWindowDirty_ = true;
};
