#include "frontends/sdl/window_module.h"

#include "advert_version.h"
#include "frontends/sdl/window_run.h"

const char* advert_window_version() {
  return kAdvertVersion;
}

int advert_window_run(bool sayWhyNoDisplay) {
  return RunAdvertInWindow(nullptr, sayWhyNoDisplay);
}
