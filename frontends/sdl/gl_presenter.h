// The GPU path: only the 320 x 200 palette indices (64 KB) and the palette
// go to the GPU each picture, and a fragment shader does the sharp scaling
// there. It does exactly what the software scaler does, from the same
// plan: the scaler's taps for each column and row are handed over as
// textures, and the shader blends with the same 8-bit weights and the
// same truncation, so that the two paths show the same picture pixel for
// pixel on any GPU. (A GPU's own linear filtering rounds in its own way.)
//
// OpenGL 2.1 through SDL; every GL function is looked up through SDL, so
// nothing links to a GL library.

#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "frontends/process/result.h"
#include "frontends/sdl/presenter.h"

struct GlFunctions;

class GlPresenter final : public Presenter {
 public:
  // Makes an OpenGL context for a window made with SDL_WINDOW_OPENGL, or
  // says why not. `renderer` is GL_RENDERER, when there was a context to
  // ask, whether or not the shaders built on it.
  static Result<std::unique_ptr<GlPresenter>> Create(SDL_Window* window, std::string& renderer);
  ~GlPresenter() override;

  bool Replan() override;
  void Present(const Screen& screen) override;
  PictureRect Rect() const override { return rect_; }
  std::vector<uint32_t> ReadBack() override;

  void WaitForRefresh(bool wait) override;

 private:
  GlPresenter(SDL_Window* window, SDL_GLContext context, std::unique_ptr<GlFunctions> gl);
  Outcome Build();
  void Draw();

  SDL_Window* window_;
  SDL_GLContext context_;
  std::unique_ptr<GlFunctions> gl_;
  unsigned program_ = 0;
  unsigned indices_ = 0, palette_ = 0, columns_ = 0, rows_ = 0;  // textures
  int windowW_ = 0, windowH_ = 0;
  PictureRect rect_{};
};
