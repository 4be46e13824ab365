// Which of SDL's video drivers the window may use. Left to itself, SDL
// tries every driver it has and, when no display answers, falls back to
// ones that draw into memory only: the advert would then run unseen, with
// no way to press a key. So it is told which to try, from the displays the
// environment names, and what it settled on is checked.

#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the environment says: DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR,
// each empty when unset.
struct DisplayEnvironment {
  std::string_view x11Display;
  std::string_view waylandDisplay;
  std::string_view runtimeDirectory;
};

// SDL_VIDEODRIVER's form of the drivers worth trying, X11 first as SDL
// itself prefers; empty when no display is named. A Wayland display given
// by a relative name is looked for in XDG_RUNTIME_DIR, so without that it
// cannot be reached.
std::string VideoDriversToTry(const DisplayEnvironment& environment);

// `driver` is SDL's name for the driver in use; `requested` is what
// SDL_VIDEODRIVER asks for, empty when unset. A driver asked for by name
// is taken as meant, whatever it is.
bool IsWindowingVideoDriver(std::string_view driver, std::string_view requested);

// The first name in SDL_VIDEODRIVER's comma-separated list that is none of
// `known` (the drivers this SDL was built with), or empty when each is one
// of them. A name it does not know is a wrong setting, not a display that
// does not answer.
std::string UnknownVideoDriver(std::string_view requested, const std::vector<std::string>& known);
