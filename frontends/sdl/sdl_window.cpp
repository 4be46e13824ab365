#include "frontends/sdl/sdl_window.h"

#include <cstdlib>

#include "frontends/sdl/key_mapping.h"
#include "frontends/sdl/video_driver.h"
#include "frontends/sdl/window_size.h"

namespace {

constexpr const char* kTitle = "The Talvenmoor BBS advert";

int ShiftOf(uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// Where the window was to go, for the message when it cannot.
std::string DisplaysNamed() {
  std::string named;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const std::string value = Environment(name);
    if (!value.empty()) {
      named += (named.empty() ? "" : " or ") + std::string(name) + "=" + value;
    }
  }
  return named;
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(std::string& error) {
  // The advert handles its own signals; SDL would turn them into a quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The window surface as the display system's own shared-memory image,
  // not a texture drawn through OpenGL: with no GPU that is several times
  // costlier, and a GPU has nothing to add to a 320 x 200 picture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const std::string requested = Environment("SDL_VIDEODRIVER");
  const std::string displays = DisplaysNamed();
  const std::string x11 = Environment("DISPLAY");
  const std::string wayland = Environment("WAYLAND_DISPLAY");
  const std::string runtime = Environment("XDG_RUNTIME_DIR");
  const std::string drivers = VideoDriversToTry({x11, wayland, runtime});
  if (requested.empty()) {
    if (drivers.empty()) {
      error = displays.empty()
                  ? "no display to open a window on: neither DISPLAY nor WAYLAND_DISPLAY is set"
                  : "cannot open a window on " + displays + ": XDG_RUNTIME_DIR is not set";
      return nullptr;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = "cannot open a window on " + (displays.empty() ? "the display" : displays) + ": " +
            SDL_GetError();
    return nullptr;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!VideoDriverShowsAWindow(driver == nullptr ? "" : driver, requested)) {
    error = "cannot open a window on " + displays + ": no display answers there";
    SDL_Quit();
    return nullptr;
  }
  SDL_Rect usable{0, 0, 640, 480};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    SDL_GetDisplayBounds(0, &usable);
  }
  const WindowSize size = InitialWindowSize(usable.w, usable.h);
  SDL_Window* window =
      SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) {
    error = std::string("cannot open a window on the display: ") + SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, 160, 120);
  std::unique_ptr<SdlWindow> opened(new SdlWindow(window));
  // The window surface and its shared memory are made now, before the
  // advert's clock starts, so that the first retrace is not shown late.
  if (opened->Replan()) {
    SDL_UpdateWindowSurface(window);
    opened->wholeWindowDirty_ = false;
  }
  return opened;
}

SdlWindow::SdlWindow(SDL_Window* window) : window_(window) {}

SdlWindow::~SdlWindow() {
  if (staging_ != nullptr) {
    SDL_FreeSurface(staging_);
  }
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool SdlWindow::Replan() {
  surface_ = SDL_GetWindowSurface(window_);
  if (surface_ == nullptr) {
    return false;
  }
  rect_ = FitPicture(surface_->w, surface_->h);
  scaler_.Plan(rect_.w, rect_.h);
  const SDL_PixelFormat* f = surface_->format;
  direct_ = f->BytesPerPixel == 4 && f->Rmask != 0 && f->Gmask != 0 && f->Bmask != 0 &&
            ((f->Rmask | f->Gmask | f->Bmask) & 0x00FFFFFF) == (f->Rmask | f->Gmask | f->Bmask);
  if (staging_ != nullptr) {
    SDL_FreeSurface(staging_);
    staging_ = nullptr;
  }
  if (direct_) {
    layout_ = PixelLayout{ShiftOf(f->Rmask), ShiftOf(f->Gmask), ShiftOf(f->Bmask)};
  } else {
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, rect_.w, rect_.h, 32, SDL_PIXELFORMAT_XRGB8888);
    layout_ = PixelLayout{16, 8, 0};
  }
  SDL_FillRect(surface_, nullptr, SDL_MapRGB(f, 0, 0, 0));
  wholeWindowDirty_ = true;
  replanNeeded_ = false;
  return true;
}

void SdlWindow::Present(const Screen& screen) {
  if (replanNeeded_ && !Replan()) {
    return;
  }
  static const PaletteSnapshot kBlack{};
  static const uint8_t kBlankPixels[kFrameBufferSize] = {};
  const bool graphics = screen.mode == kGraphicsMode;
  const uint8_t* pixels = graphics ? screen.pixels : kBlankPixels;
  const PaletteSnapshot& palette = graphics ? *screen.palette : kBlack;

  SDL_Surface* target = direct_ ? surface_ : staging_;
  if (target == nullptr) {
    return;
  }
  if (SDL_MUSTLOCK(target)) {
    SDL_LockSurface(target);
  }
  uint8_t* origin = static_cast<uint8_t*>(target->pixels);
  if (direct_) {
    origin += rect_.y * target->pitch + rect_.x * 4;
  }
  scaler_.Draw(pixels, palette, layout_, origin, target->pitch);
  if (SDL_MUSTLOCK(target)) {
    SDL_UnlockSurface(target);
  }
  SDL_Rect where{rect_.x, rect_.y, rect_.w, rect_.h};
  if (!direct_) {
    SDL_BlitSurface(staging_, nullptr, surface_, &where);
  }
  if (wholeWindowDirty_) {
    SDL_UpdateWindowSurface(window_);
    wholeWindowDirty_ = false;
  } else {
    SDL_UpdateWindowSurfaceRects(window_, &where, 1);
  }
}

void SdlWindow::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  replanNeeded_ = true;
}

void SdlWindow::HandleEvents(const Events& events) {
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT:
        events.close();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_RESTORED) {
          replanNeeded_ = true;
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
        uint8_t scan = 0;
        bool extended = false;
        if (PcKeyFor(code, scan, extended, (e.key.keysym.mod & KMOD_CTRL) != 0)) {
          events.key(KeyEvent{scan, extended, down});
        }
        break;
      }
      default:
        break;
    }
  }
}
