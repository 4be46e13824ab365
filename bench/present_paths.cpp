// present-paths: what each way SDL offers of putting the advert's picture
// in a window costs here.

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_arguments.h"
#include "display/display.h"
#include "frontends/render/picture_scaler.h"
#include "frontends/sdl/gl_presenter.h"

namespace {

// Times the showing of the same prepared pictures through up to four ways of reaching a window.
// main opens a new window for each path wanted and gives Measure a callable that shows one
// picture; Measure does the warm-up, the clock readings and the printing, so the rows differ only
// in how a picture is shown. A renderer or GPU path that cannot be set up prints why and leaves
// the others to run.
constexpr char kHelp[] =
    "usage: present-paths [PATH]      (by default every one)\n"
    "\n"
    "What each way SDL offers of putting the advert's picture in a window costs\n"
    "here. Opens a 960 x 720 window and shows 300 pictures through each path,\n"
    "printing for each the process's CPU time and the wall time a picture (to\n"
    "keep up with the advert's 70.086 a second, a picture has 14.268 ms):\n"
    "\n"
    "  surface     the advert's own path: sharp scaling in software into the\n"
    "              window surface, kept as the display system's shared-memory\n"
    "              image (SDL_HINT_FRAMEBUFFER_ACCELERATION=0); with\n"
    "              SDL_FRAMEBUFFER_ACCELERATION=1 in the environment it is\n"
    "              texture-surface, SDL's default window surface on X11, a\n"
    "              texture drawn through a renderer\n"
    "  renderer    a 320 x 200 streaming texture, scaled by SDL's renderer\n"
    "              (whichever SDL picks: OpenGL where there is one)\n"
    "  software    the same through SDL's software renderer\n"
    "  gpu-shader  the window's GPU path: the indices and the palette\n"
    "              uploaded, the scaling done by its fragment shader\n"
    "\n"
    "PATH measures only that one, for a profiler.\n";
const char* const kPaths[] = {"surface", "renderer", "software", "gpu-shader"};

constexpr int kFrames = 300;
constexpr int kW = 960, kH = 720;

// CLOCK_PROCESS_CPUTIME_ID counts the processor time of all the process's threads, CLOCK_MONOTONIC
// the wall time. Only the difference between two readings of the same clock means anything.
double Seconds(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

struct Picture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kFrameBufferSize);
  PaletteSnapshot palette{};
  // Draws diagonal stripes in the 44 indices 27 to 70. With n = 0, pixel 0 gets 27, pixel 43 gets
  // 70, pixel 44 gets 27 again, and pixel 320, the start of the second row, gets 28. Each step of
  // n moves the stripes one column and turns the palette one entry, so both pixels and colours
  // change from picture to picture. The indices repeat after 44 steps.
  void Step(int n) {
    for (int i = 0; i < kFrameBufferSize; ++i) {
      pixels[i] = static_cast<uint8_t>(27 + (i % 320 + i / 320 + n) % 44);
    }
    for (int e = 0; e < 256; ++e) {
      palette.entry[e] = {static_cast<uint8_t>((e + n) % 64), 0,
                          static_cast<uint8_t>(63 - (e + n) % 64)};
    }
  }
};

// Pictures shown before the clocks are read, which keeps one-time costs of the first pictures,
// such as allocations in a library or driver, out of the figures.
constexpr int kWarmUp = 30;

template <typename Show>
void Measure(const char* name, Show show) {
  // Built on the first call, before any clock is read, so that making the pictures is not charged
  // to a path. Being static in a template, there is one set for each type of Show; the two
  // renderer runs pass the same lambda type and share theirs.
  static std::vector<Picture> pictures = [] {
    std::vector<Picture> all(44);
    for (int n = 0; n < 44; ++n) {
      all[n].Step(n);
    }
    return all;
  }();
  for (int n = 0; n < kWarmUp; ++n) {
    show(pictures[n % 44]);
    SDL_PumpEvents();
  }
  const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID), wall0 = Seconds(CLOCK_MONOTONIC);
  // The 300 pictures are six rounds of the 44 and 36 more. Pumping events is inside the timed part
  // for every path alike; without it the window's messages would pile up unread.
  for (int n = 0; n < kFrames; ++n) {
    show(pictures[n % 44]);
    SDL_PumpEvents();
  }
  const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0,
               wall = Seconds(CLOCK_MONOTONIC) - wall0;
  // Seconds over the whole loop become milliseconds a picture: 0.6 s of CPU time prints as 2.000
  // ms.
  std::printf("%-16s cpu %.3f ms/picture  wall %.3f ms/picture\n", name, cpu * 1e3 / kFrames,
              wall * 1e3 / kFrames);
}

// Flags of 0 leave the choice of renderer to SDL, and the line with info.name tells which one it
// took. The texture is destroyed before the renderer it belongs to, and both are gone before the
// caller destroys the window.
void ViaRenderer(SDL_Window* window, Uint32 flags, const char* name) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
  if (renderer == nullptr) {
    std::printf("%-16s unavailable: %s\n", name, SDL_GetError());
    return;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
  std::vector<uint32_t> rgb(kFrameBufferSize);
  std::printf("(%s renderer is \"%s\")\n", name, info.name);
  Measure(name, [&](const Picture& p) {
    for (int i = 0; i < kFrameBufferSize; ++i) {
      const DacColor& c = p.palette.entry[p.pixels[i]];
      // The palette holds 6-bit values, 0 to 63. Each is shifted two bits further than its byte's
      // place, which multiplies it by 4: a red of 63 becomes 252 in bits 16 to 23.
      rgb[i] = static_cast<uint32_t>(c.red << 18 | c.green << 10 | c.blue << 2);
    }
    SDL_UpdateTexture(texture, nullptr, rgb.data(), 320 * 4);
    SDL_RenderClear(renderer);
    const SDL_Rect dst{0, 0, kW, kH};
    SDL_RenderCopy(renderer, texture, nullptr, &dst);
    SDL_RenderPresent(renderer);
  });
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> done =
          bench::AnswerHelpOrRefuse(argc, argv, "present-paths", kHelp, 1)) {
    return *done;
  }
  const std::string only = argc > 1 ? argv[1] : "";
  if (!only.empty() && std::find(std::begin(kPaths), std::end(kPaths), only) == std::end(kPaths)) {
    return bench::Refuse("present-paths", "no path", only);
  }
  const auto wanted = [&](const char* name) { return only.empty() || only == name; };
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "present-paths: %s\n", SDL_GetError());
    return 1;
  }
  if (wanted("surface")) {
    // As the advert asks; SDL_FRAMEBUFFER_ACCELERATION=1 in the environment
    // overrides it and shows what SDL does by default on X11.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const char* forced = SDL_getenv("SDL_FRAMEBUFFER_ACCELERATION");
    const bool texture = forced != nullptr && *forced != '0';
    SDL_Window* window = SDL_CreateWindow("present-paths", 0, 0, kW, kH, 0);
    // The acceleration hint has to be set by now, because SDL reads it when it makes the window's
    // surface. The surface belongs to the window and goes with it, so it is not freed here.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    PictureScaler scaler;
    // Planned once, outside the timed part, for the size the window is created with.
    scaler.Plan(kW, kH);
    const SDL_PixelFormat* f = surface->format;
    // The shifts come from the surface's own format, so the scaler writes the colour order this
    // window uses instead of assuming one.
    const PixelLayout layout{f->Rshift, f->Gshift, f->Bshift};
    Measure(texture ? "texture-surface" : "surface", [&](const Picture& p) {
      scaler.Draw(p.pixels.data(), p.palette, layout, static_cast<uint8_t*>(surface->pixels),
                  surface->pitch);
      const SDL_Rect all{0, 0, kW, kH};
      SDL_UpdateWindowSurfaceRects(window, &all, 1);
    });
    SDL_DestroyWindow(window);
  }
  for (auto [flags, name] : {std::pair<Uint32, const char*>{0, "renderer"},
                             std::pair<Uint32, const char*>{SDL_RENDERER_SOFTWARE, "software"}}) {
    if (!wanted(name)) {
      continue;
    }
    SDL_Window* window = SDL_CreateWindow("present-paths", 0, 0, kW, kH, 0);
    ViaRenderer(window, flags, name);
    SDL_DestroyWindow(window);
  }
  if (wanted("gpu-shader")) {
    SDL_Window* window = SDL_CreateWindow("present-paths", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
    std::string renderer;
    Result<std::unique_ptr<GlPresenter>> created = GlPresenter::Create(window, renderer);
    std::unique_ptr<GlPresenter> gl = created ? std::move(created).value() : nullptr;
    if (gl && gl->Replan()) {
      // Waiting for the display would make the wall time show its refresh period and not the cost
      // of a picture.
      gl->WaitForRefresh(false);
      std::printf("(gpu-shader through \"%s\")\n", renderer.c_str());
      Measure("gpu-shader", [&](const Picture& p) {
        gl->Present(Screen{0, 0, kGraphicsMode, p.pixels.data(), &p.palette});
      });
    } else {
      // Two failures end here: creation failed and left a message, or it succeeded and Replan did
      // not, for which there is only the fixed text. failure() is asked for only in the first
      // case.
      std::printf("%-16s unavailable: %s\n", "gpu-shader",
                  created ? "cannot draw" : created.failure().message.c_str());
    }
    // The presenter was made on this window, so it has to go before the window does.
    gl.reset();
    SDL_DestroyWindow(window);
  }
  SDL_Quit();
  return 0;
}
