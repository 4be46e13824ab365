#include "frontends/sdl/video_driver.h"

namespace {

// SDL's drivers that draw nowhere a person looks.
constexpr std::string_view kUnseenDrivers[] = {"offscreen", "dummy", "evdev"};

}  // namespace

std::string VideoDriversToTry(const DisplayEnvironment& environment) {
  std::string drivers;
  if (!environment.x11Display.empty()) {
    drivers = "x11";
  }
  const bool waylandReachable =
      !environment.waylandDisplay.empty() &&
      (environment.waylandDisplay.front() == '/' || !environment.runtimeDirectory.empty());
  if (waylandReachable) {
    drivers += drivers.empty() ? "wayland" : ",wayland";
  }
  return drivers;
}

bool VideoDriverShowsAWindow(std::string_view driver, std::string_view requested) {
  if (!requested.empty()) {
    return true;
  }
  for (std::string_view unseen : kUnseenDrivers) {
    if (driver == unseen) {
      return false;
    }
  }
  return !driver.empty();
}
