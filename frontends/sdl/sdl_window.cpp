#include "frontends/sdl/sdl_window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "frontends/keys/pc_keys.h"
#include "frontends/process/environment.h"
#include "frontends/process/shown_text.h"
#include "frontends/sdl/destroyed_window.h"
#include "frontends/sdl/full_screen.h"
#include "frontends/sdl/gl_presenter.h"
#include "frontends/sdl/lost_display.h"
#include "frontends/sdl/surface_presenter.h"
#include "frontends/sdl/video_driver.h"
#include "frontends/sdl/window_size.h"

namespace {

constexpr const char* kTitle = "The Talvenmoor BBS advert";

// Where the window was to go, for the message when it cannot.
std::string DisplaysNamed() {
  std::string named;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const std::string value(Environment(name));
    if (!value.empty()) {
      named += (named.empty() ? "" : " or ") + std::string(name) + "=" + ShownText(value);
    }
  }
  return named;
}

// Whether the kernel shows a GPU: a DRM render node.
bool HasGpuDevice() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ignored)) {
    if (entry.path().filename().string().starts_with("renderD")) {
      return true;
    }
  }
  return false;
}

Result<SDL_Window*> OpenWindowOfSize(WindowPixels size, Uint32 flags) {
  SDL_Window* window =
      SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | flags);
  if (window == nullptr) {
    return WorldFailure(std::string("cannot open a window on the display: ") + SDL_GetError());
  }
  SDL_SetWindowMinimumSize(window, 160, 120);
  SDL_SetWindowMaximumSize(window, kLargestWindowSide, kLargestWindowSide);
  return window;
}

// Chooses the video driver for the display named and starts SDL's video;
// when it cannot, kNoDisplay, or the world's for a driver SDL does not have.
Outcome StartVideo() {
  // The advert handles its own signals; SDL would turn them into a quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // On the software path, the window surface as the display system's own
  // shared-memory image, not a texture SDL draws through OpenGL: with no
  // GPU that is several times costlier.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const std::string requested(Environment("SDL_VIDEODRIVER"));
  const std::string displays = DisplaysNamed();
  std::vector<std::string> known;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    known.emplace_back(SDL_GetVideoDriver(i));
  }
  if (const std::string unknown = UnknownVideoDriver(requested, known); !unknown.empty()) {
    std::string names;
    for (const std::string& name : known) {
      names += (names.empty() ? "" : ", ") + name;
    }
    return WorldFailure("SDL_VIDEODRIVER is '" + ShownText(requested) +
                        "', but this SDL has no driver '" + ShownText(unknown) + "' (it has " +
                        names + ")");
  }
  const std::string drivers = VideoDriversToTry(
      {Environment("DISPLAY"), Environment("WAYLAND_DISPLAY"), Environment("XDG_RUNTIME_DIR")});
  if (requested.empty()) {
    if (drivers.empty()) {
      return NoDisplayFailure(
          displays.empty()
              ? "no display to open a window on: neither DISPLAY nor WAYLAND_DISPLAY is set"
              : "cannot open a window on " + displays + ": XDG_RUNTIME_DIR is not set");
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    // SDL's reason may quote the display's name as the environment gave it.
    return NoDisplayFailure("cannot open a window on " +
                            (displays.empty() ? "the display" : displays) + ": " +
                            ShownText(SDL_GetError()));
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!IsWindowingVideoDriver(driver == nullptr ? "" : driver, requested)) {
    SDL_Quit();
    return NoDisplayFailure("cannot open a window on " + displays + ": no display answers there");
  }
  return Done{};
}

// The window's settings from the environment.
struct WindowSettings {
  std::string rendering;  // ADVERT_RENDERING: "gpu", "software" or empty
  int refreshHz = 0;      // ADVERT_REFRESH_HZ, 0 when unset
};

// The world's failure when a setting is not one of its values.
Result<WindowSettings> ReadSettings() {
  WindowSettings settings;
  settings.rendering = Environment("ADVERT_RENDERING");
  if (!settings.rendering.empty() && settings.rendering != "gpu" &&
      settings.rendering != "software") {
    return WorldFailure("ADVERT_RENDERING is '" + ShownText(settings.rendering) +
                        "'; it is gpu or software");
  }
  const std::string_view refresh = Environment("ADVERT_REFRESH_HZ");
  settings.refreshHz = ParseRefreshRate(refresh);
  if (!refresh.empty() && settings.refreshHz == 0) {
    return WorldFailure("ADVERT_REFRESH_HZ is '" + ShownText(refresh) +
                        "'; it is a whole number of hertz, 1 to 1000");
  }
  return settings;
}

// The window at its first size and what draws in it: the GPU where that
// pays (present_path.h), else the software scaler.
struct OpenedWindow {
  SDL_Window* window = nullptr;
  std::unique_ptr<Presenter> presenter;
};

Result<OpenedWindow> OpenWindowAndPresenter(const WindowSettings& settings) {
  SDL_Rect usable{0, 0, 640, 480};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    SDL_GetDisplayBounds(0, &usable);
  }
  const WindowPixels size = InitialWindowSize(usable.w, usable.h);
  PathFacts facts{settings.rendering, HasGpuDevice(), ""};
  const bool probe = WorthProbingGpu(facts);
  Result<SDL_Window*> window = OpenWindowOfSize(size, probe ? SDL_WINDOW_OPENGL : 0);
  if (!window) {
    return window.failure();
  }
  if (probe) {
    std::string why;
    {
      std::string renderer;
      Result<std::unique_ptr<GlPresenter>> gl = GlPresenter::Create(*window, renderer);
      facts.glRenderer = gl ? std::string_view(renderer) : std::string_view();
      if (ChoosePresentPath(facts) == PresentPath::kGpu) {
        return OpenedWindow{*window, std::move(gl).value()};
      }
      // A context that gives no path is one whose driver names no renderer.
      why = gl ? "the OpenGL driver names no renderer" : gl.failure().message;
    }  // the context, if there was one, goes before its window
    SDL_DestroyWindow(*window);
    if (settings.rendering == "gpu") {
      return WorldFailure("ADVERT_RENDERING=gpu, but " + why);
    }
    // A software rasteriser: the window is made again, for the software
    // path, without OpenGL.
    window = OpenWindowOfSize(size, 0);
    if (!window) {
      return window.failure();
    }
  }
  return OpenedWindow{*window, std::make_unique<SurfacePresenter>(*window)};
}

}  // namespace

Result<std::unique_ptr<SdlWindow>> SdlWindow::Open() {
  // The settings first: one that is wrong is wrong whether or not a
  // display answers.
  const Result<WindowSettings> settings = ReadSettings();
  if (!settings) {
    return settings.failure();
  }
  if (const Outcome started = StartVideo(); !started) {
    return started.failure();
  }
  Result<OpenedWindow> opened = OpenWindowAndPresenter(*settings);
  if (!opened) {
    SDL_Quit();
    return opened.failure();
  }
  std::unique_ptr<SdlWindow> window(new SdlWindow(opened->window, std::move(opened->presenter)));
  window->refreshOverride_ = settings->refreshHz;
  // The window surface and its shared memory (or the GPU's textures) are
  // made now, before the advert's clock starts, so that the first retrace
  // is not shown late.
  window->FollowDisplay();
  if (window->presenter_->Replan()) {
    window->replanNeeded_ = false;
    window->presenter_->Present(Screen{0, 0, kTextMode, nullptr, nullptr});  // black
  }
  InstallLostDisplayHandler();
  WatchForDestroyedWindow(window->window_);
  return window;
}

SdlWindow::SdlWindow(SDL_Window* window, std::unique_ptr<Presenter> presenter)
    : window_(window), presenter_(std::move(presenter)) {}

SdlWindow::~SdlWindow() {
  presenter_.reset();
  SDL_DestroyWindow(window_);
  SyncXErrors();
  SDL_Quit();
}

void SdlWindow::FollowDisplay() {
  SDL_DisplayMode mode{};
  int refresh = SDL_GetWindowDisplayMode(window_, &mode) == 0 ? mode.refresh_rate : 0;
  if (refreshOverride_ > 0) {
    refresh = refreshOverride_;
  }
  pacer_.SetRefreshRate(refresh);
  // Waiting for the refresh only where it is known: where it is not, a
  // display slower than the VGA would hold the machine back.
  presenter_->WaitForRefresh(refresh > 0);
}

bool SdlWindow::Present(const Screen& screen) {
  if (WindowDestroyed() || !pacer_.ShouldPresent(screen.time)) {
    return false;
  }
  if (replanNeeded_) {
    // Another client (or a window manager that ignores the maximum) may
    // have made the window larger than SDL can take: it is made smaller
    // again before SDL sizes anything for it.
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const WindowPixels clamped = ClampedWindowSize(w, h);
    if (clamped.w != w || clamped.h != h) {
      SDL_SetWindowSize(window_, clamped.w, clamped.h);
      return false;
    }
    if (!presenter_->Replan()) {
      return false;
    }
    replanNeeded_ = false;
  }
  const auto begun = std::chrono::steady_clock::now();
  presenter_->Present(screen);
  const auto took = std::chrono::steady_clock::now() - begun;
  const auto cost =
      static_cast<vga::Dots>(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count() *
                             static_cast<int64_t>(vga::kPixelClockHz) / 1'000'000'000);
  pacer_.Presented(screen.time, cost);
  AffordPresenting(cost);
  return true;
}

void SdlWindow::AffordPresenting(vga::Dots cost) {
  // A present may take a few retraces (still 17 pictures a second), or a
  // refresh period or two where it waits for the refresh, and stay well
  // within what the run's clock lives through without dropping time.
  const vga::Dots affordable =
      std::max(PresentationPacer::kLongPresent, 2 * pacer_.RefreshPeriod());
  // One slow present may be a fluke (the first into new shared memory, a
  // busy moment); two in a row are the window's size.
  constexpr int kSlowPresentsToShrink = 2;
  if (cost <= affordable) {
    presentsTooSlow_ = 0;
    return;
  }
  if (++presentsTooSlow_ < kSlowPresentsToShrink) {
    return;
  }
  presentsTooSlow_ = 0;
  // The cost goes with the picture's area: its sides shrink by the square
  // root of how far over it is, and a little more, down to 320 wide.
  constexpr int kNarrowest = 320;
  constexpr double kMargin = 0.9;
  const int width = presenter_->Rect().w;
  const double factor = std::sqrt(static_cast<double>(affordable) / static_cast<double>(cost));
  const int narrower = std::max(kNarrowest, static_cast<int>(width * factor * kMargin));
  if (narrower < width) {
    presenter_->LimitPictureWidth(narrower);
    replanNeeded_ = true;
  }
}

void SdlWindow::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_Rect screen{};
  if (covering_) {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, uncovered_.w, uncovered_.h);
    SDL_SetWindowPosition(window_, uncovered_.x, uncovered_.y);
    covering_ = false;
  } else if (full || WindowManagerMakesFullScreen(window_)) {
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) == 0) {
    // No window manager to ask: the window covers the screen itself.
    SDL_GetWindowPosition(window_, &uncovered_.x, &uncovered_.y);
    SDL_GetWindowSize(window_, &uncovered_.w, &uncovered_.h);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
    covering_ = true;
  }
  replanNeeded_ = true;
  FollowDisplay();
}

void SdlWindow::HandleEvents(const Events& events) {
  if (WindowDestroyed() && !destroyedSeen_) {
    destroyedSeen_ = true;
    events.close();
  }
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT:
        events.close();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          // A new size is tried at its full picture again.
          presenter_->LimitPictureWidth(0);
          presentsTooSlow_ = 0;
        }
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_RESTORED) {
          replanNeeded_ = true;
        }
        if (e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
          FollowDisplay();
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const SDL_Scancode code = e.key.keysym.scancode;
        const bool down = e.type == SDL_KEYDOWN;
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        if (code == SDL_SCANCODE_F11 || (alt && code == SDL_SCANCODE_RETURN)) {
          if (down && e.key.repeat == 0) {
            ToggleFullscreen();
          }
          break;
        }
        // SDL numbers its scancodes as the USB HID keyboard page does.
        static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_RETURN == 0x28 &&
                      SDL_SCANCODE_KP_ENTER == 0x58 && SDL_SCANCODE_LCTRL == 0xE0);
        const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
        if (const std::optional<PcKey> key = PcKeyForUsage(static_cast<uint16_t>(code), ctrl)) {
          events.key(KeyEvent{key->scanCode, key->extended, down});
        }
        break;
      }
      default:
        break;
    }
  }
}
