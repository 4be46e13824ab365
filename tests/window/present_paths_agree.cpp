// present-paths-agree: the GPU path's picture against the software path's,
// pixel for pixel, at whole-number, fractional and full-screen sizes. Each
// path draws the advert's picture after 1,160 column steps (the first
// dial-up number in the upper band) into a window of its own, and reads
// it back from where it was drawn. Run on an X display with OpenGL, such
// as Xvfb with Mesa's llvmpipe. Prints a line per size; exits 1 when any
// differs, 2 when a window or a context cannot be had.

#include <SDL.h>

#include <cstdio>
#include <memory>
#include <string>

#include "frontends/sdl/gl_presenter.h"
#include "frontends/sdl/surface_presenter.h"
#include "frontends/steps/column_steps.h"

namespace {

struct Size {
  int w, h;  // 0 x 0: the whole screen
};

// The whole screen is a borderless window of the display's size at its
// corner: with no window manager, as under Xvfb, asking SDL for full screen
// would leave the X window as it was.
SDL_Window* OpenWindow(Size size, Uint32 flags) {
  int x = SDL_WINDOWPOS_CENTERED;
  int y = SDL_WINDOWPOS_CENTERED;
  if (size.w == 0) {
    SDL_Rect display{};
    SDL_GetDisplayBounds(0, &display);
    size = Size{display.w, display.h};
    x = y = 0;
    flags |= SDL_WINDOW_BORDERLESS;
  }
  SDL_Window* window = SDL_CreateWindow("present-paths-agree", x, y, size.w, size.h, flags);
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
  }
  return window;
}

}  // namespace

int main() {
  VirtualClock clock;
  EmulatedPc pc(clock);
  {
    ActiveMachine active(pc);
    RunToColumnStep(pc, 1160);
  }
  const Screen screen = pc.CurrentScreen();
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "present-paths-agree: %s\n", SDL_GetError());
    return 2;
  }
  const Size sizes[] = {{1600, 1200}, {960, 720},  {640, 400}, {1280, 960},
                        {1000, 750},  {1111, 555}, {333, 777}, {0, 0}};
  int failures = 0;
  for (const Size size : sizes) {
    SDL_Window* glWindow = OpenWindow(size, SDL_WINDOW_OPENGL);
    std::string renderer;
    Result<std::unique_ptr<GlPresenter>> created =
        glWindow ? GlPresenter::Create(glWindow, renderer) : WorldFailure(SDL_GetError());
    SDL_Window* surfaceWindow = OpenWindow(size, 0);
    if (!created || surfaceWindow == nullptr) {
      std::fprintf(stderr, "present-paths-agree: %s\n",
                   created ? SDL_GetError() : created.failure().message.c_str());
      return 2;
    }
    std::unique_ptr<GlPresenter> gl = std::move(created).value();
    SurfacePresenter software(surfaceWindow);
    if (!gl->Replan() || !software.Replan()) {
      std::fprintf(stderr, "present-paths-agree: cannot draw at %d x %d\n", size.w, size.h);
      return 2;
    }
    gl->Present(screen);
    software.Present(screen);
    const PictureRect a = gl->Rect();
    const PictureRect b = software.Rect();
    const std::vector<uint32_t> onGpu = gl->ReadBack();
    const std::vector<uint32_t> inSoftware = software.ReadBack();
    size_t differ = 0;
    size_t first = 0;
    for (size_t i = 0; i < onGpu.size() && i < inSoftware.size(); ++i) {
      if (onGpu[i] != inSoftware[i] && differ++ == 0) {
        first = i;
      }
    }
    const bool same = a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && differ == 0;
    std::printf("%s %d x %d at (%d, %d) in %s: ", same ? "same" : "DIFFERENT", a.w, a.h, a.x, a.y,
                size.w == 0 ? "the whole screen"
                            : (std::to_string(size.w) + " x " + std::to_string(size.h)).c_str());
    if (differ != 0) {
      std::printf("%zu pixels differ, the first at (%zu, %zu): %06X on the GPU, %06X in software\n",
                  differ, first % a.w, first / a.w, onGpu[first], inSoftware[first]);
    } else {
      std::printf("%s\n", renderer.c_str());
    }
    failures += !same;
    gl.reset();
    SDL_DestroyWindow(glWindow);
    SDL_DestroyWindow(surfaceWindow);
  }
  SDL_Quit();
  return failures == 0 ? 0 : 1;
}
