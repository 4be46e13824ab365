/*
 * Checks three decisions about SDL video drivers, each a table of plain inputs and the answer
 * expected: whether the driver in use shows a window, which drivers are worth trying in a given
 * environment, and which requested name SDL does not know.
 */
#include <gtest/gtest.h>

#include "frontends/sdl/video_driver.h"

TEST(VideoDriver, OnlyADriverThatShowsAWindowCountsUnlessOneWasAskedFor) {
  struct Case {
    const char* driver;
    const char* requested;
    bool shows;
  } cases[] = {
      {"x11", "", true},
      {"wayland", "", true},
      {"KMSDRM", "", true},
      {"offscreen", "", false},  // what SDL falls back to when no display answers
      {"dummy", "", false},
      {"evdev", "", false},
      {"", "", false},
      {"offscreen", "offscreen", true},  // asked for on purpose
      {"dummy", "dummy", true},
      {"x11", "x11", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsWindowingVideoDriver(c.driver, c.requested), c.shows)
        << c.driver << " with SDL_VIDEODRIVER='" << c.requested << "'";
  }
}

TEST(VideoDriver, OnlyTheDisplaysTheEnvironmentNamesAreTried) {
  struct Case {
    const char* name;
    // In order, the X11 display, the Wayland display and the runtime directory. A Wayland name
    // that is not a path is looked up in that directory, so without one it counts as no display; a
    // full path needs none.
    DisplayEnvironment environment;
    const char* drivers;
  } cases[] = {
      {"X11 only", {":0", "", ""}, "x11"},
      {"Wayland only", {"", "wayland-0", "/run/user/1000"}, "wayland"},
      {"both", {":0", "wayland-0", "/run/user/1000"}, "x11,wayland"},
      {"neither", {"", "", "/run/user/1000"}, ""},
      {"Wayland by a relative name, nowhere to look", {"", "wayland-0", ""}, ""},
      {"Wayland by its socket's path", {"", "/tmp/wayland-0", ""}, "wayland"},
      {"X11 and an unreachable Wayland", {":1", "wayland-0", ""}, "x11"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VideoDriversToTry(c.environment), c.drivers) << c.name;
  }
}

// Names match in any case, so kmsdrm finds KMSDRM, and an empty place in the list is passed over.
// Blanks are not trimmed: "x11 " is unknown and comes back with its blank. An empty answer means
// that every name is known.
TEST(VideoDriver, ADriverThisSdlDoesNotHaveIsAWrongSetting) {
  const std::vector<std::string> known = {"x11", "wayland", "KMSDRM", "offscreen", "dummy"};
  struct Case {
    const char* requested;
    const char* unknown;
  } cases[] = {
      {"x11", ""},          {"X11", ""},        {"kmsdrm", ""},
      {"x11,wayland", ""},  {"bogus", "bogus"}, {"x11,bogus", "bogus"},
      {"x11,,wayland", ""}, {"x11 ", "x11 "},   {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnknownVideoDriver(c.requested, known), c.unknown) << "'" << c.requested << "'";
  }
}
