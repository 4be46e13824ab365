#include "frontends/sdl/full_screen.h"

// Xlib calls a type of its own Screen, as the emulated PC does: renamed
// while its headers are read, so that the program has one type of each name.
#define Screen XlibScreen
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif
#undef Screen

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
bool AnnouncesFullScreen(Display* display) {
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
  if (supported == None || fullScreen == None) {
    return false;  // no window manager of this century has been here
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int got = XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False,
                                     XA_ATOM, &type, &format, &count, &after, &data);
  bool found = false;
  if (got == Success && type == XA_ATOM && format == 32 && data != nullptr) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) {
      found = atoms[i] == fullScreen;
    }
  }
  if (data != nullptr) {
    XFree(data);
  }
  return found;
}
#endif

}  // namespace

bool WindowManagerMakesFullScreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) {
    return true;  // nothing to go on: leave it to SDL
  }
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) {
    return AnnouncesFullScreen(info.info.x11.display);
  }
#endif
  return true;
}
