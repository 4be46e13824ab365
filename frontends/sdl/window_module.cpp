#include "frontends/sdl/window_module.h"

#include <string>

#include "advert_version.h"
#include "frontends/sdl/window_run.h"

namespace {

// The last run's failure, said by the program after the run returns.
std::string lastMessage;

}  // namespace

const char* advert_window_version() {
  return kAdvertVersion;
}

int advert_window_entry() {
  return kWindowModuleEntry;
}

WindowModuleOutcome advert_window_run() {
  const Outcome shown = RunAdvertInWindow();
  if (shown) {
    return WindowModuleOutcome{0, 0, nullptr};
  }
  lastMessage = shown.failure().message;
  return WindowModuleOutcome{1, static_cast<int>(shown.failure().kind), lastMessage.c_str()};
}
