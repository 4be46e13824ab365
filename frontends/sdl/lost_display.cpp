#include "frontends/sdl/lost_display.h"

// Xlib calls a type of its own Screen, as the emulated PC does: renamed
// while its headers are read, so that the program has one type of each name.
#define Screen XlibScreen
#include <X11/Xlib.h>
#undef Screen
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "frontends/process/shown_text.h"

namespace {

void Say(const char* text) {
  // Nothing is to be done if standard error cannot take it.
  const ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

// Xlib exits if this returns, and nothing may talk to the dead display on
// the way out: the message, then _exit.
int OnLostDisplay(Display* display) {
  Say("advert: the window's display ");
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  if (name != nullptr) {
    // The name is DISPLAY's, as the environment gave it.
    Say(ShownText(name).c_str());
    Say(" ");
  }
  Say("went away (X connection lost)\n");
  _exit(1);
}

}  // namespace

void InstallLostDisplayHandler() {
  XSetIOErrorHandler(OnLostDisplay);
}
