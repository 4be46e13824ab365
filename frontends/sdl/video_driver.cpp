/*
 * Settles SDL's video driver in three independent steps: which drivers to offer, whether a
 * requested list holds an unknown name, and whether the driver in use shows a window. They work on
 * text alone and touch neither SDL nor the environment.
 */
#include "frontends/sdl/video_driver.h"

#include <algorithm>
#include <cctype>

namespace {

// SDL's drivers that draw nowhere a person looks.
constexpr std::string_view kUnseenDrivers[] = {"offscreen", "dummy", "evdev"};

}  // namespace

std::string VideoDriversToTry(const DisplayEnvironment& environment) {
  std::string drivers;
  if (!environment.x11Display.empty()) {
    drivers = "x11";
  }
  // A display given as an absolute path needs no runtime directory.
  const bool waylandReachable =
      !environment.waylandDisplay.empty() &&
      (environment.waylandDisplay.front() == '/' || !environment.runtimeDirectory.empty());
  if (waylandReachable) {
    drivers += drivers.empty() ? "wayland" : ",wayland";
  }
  return drivers;
}

bool IsWindowingVideoDriver(std::string_view driver, std::string_view requested) {
  // Any request at all passes, even for a driver listed as unseen.
  if (!requested.empty()) {
    return true;
  }
  for (std::string_view unseen : kUnseenDrivers) {
    if (driver == unseen) {
      return false;
    }
  }
  // An empty name means no driver, hence no window.
  return !driver.empty();
}

std::string UnknownVideoDriver(std::string_view requested, const std::vector<std::string>& known) {
  while (!requested.empty()) {
    const size_t comma = requested.find(',');
    const std::string_view name = requested.substr(0, comma);
    // An empty entry counts as found, so "x11,,wayland" passes.
    bool found = name.empty();
    for (const std::string& driver : known) {
      // SDL itself ignores case here.
      found = found || (driver.size() == name.size() &&
                        std::equal(driver.begin(), driver.end(), name.begin(), [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                        }));
    }
    if (!found) {
      return std::string(name);
    }
    // Without a further comma the rest becomes empty, which ends the loop.
    requested = comma == std::string_view::npos ? "" : requested.substr(comma + 1);
  }
  return "";
}
