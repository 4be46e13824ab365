#include "frontends/sdl/destroyed_window.h"

// Xlib calls a type of its own Screen, as the emulated PC does: renamed
// while its headers are read, so that the program has one type of each name.
#define Screen XlibScreen
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#undef Screen

namespace {

Display* display = nullptr;
XID watched = 0;
bool destroyed = false;
int (*earlier)(Display*, XErrorEvent*) = nullptr;

// What a request on a destroyed window, or on what was drawn for it,
// fails with.
bool IsGoneDrawableError(unsigned char code) {
  return code == BadWindow || code == BadDrawable || code == BadPixmap || code == BadMatch ||
         code == BadGC;
}

int OnXError(Display* from, XErrorEvent* event) {
  if (watched != 0 && event->resourceid == watched) {
    destroyed = true;
    return 0;
  }
  // Xlib's other handlers and the OpenGL driver's drawables for the window
  // fail after it, under ids of their own.
  if (destroyed && IsGoneDrawableError(event->error_code)) {
    return 0;
  }
  return earlier != nullptr ? earlier(from, event) : 0;
}

}  // namespace

void WatchForDestroyedWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  display = info.info.x11.display;
  watched = info.info.x11.window;
  earlier = XSetErrorHandler(OnXError);
}

void SyncXErrors() {
  if (display != nullptr) {
    XSync(display, False);
  }
}

bool WindowDestroyed() {
  return destroyed;
}
