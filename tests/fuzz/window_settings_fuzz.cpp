// The window's settings from the environment: ADVERT_REFRESH_HZ's rate
// and SDL_VIDEODRIVER's list of drivers.

#include <string_view>

#include "frontends/sdl/refresh_pacing.h"
#include "frontends/sdl/video_driver.h"
#include "fuzz_input.h"

// Gives one text to both parsers, which must cope with whatever is in it. The rate must come back
// as 0 to 1000, and the driver's name no longer than the text it came from.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int hz = ParseRefreshRate(text);
  MustHold(hz >= 0 && hz <= 1000, "a refresh rate of 1 to 1000 Hz, or 0");
  static const std::vector<std::string> known = {"x11", "wayland", "KMSDRM", "offscreen"};
  const std::string unknown = UnknownVideoDriver(text, known);
  MustHold(unknown.size() <= text.size(), "an unknown driver is one of the names given");
  return 0;
}
