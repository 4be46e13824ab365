// advert: the advert in a window on the host. Takes no arguments and reads
// no configuration.

#include "frontends/live/signals.h"
#include "frontends/process/standard_descriptors.h"
#include "frontends/sdl/window_run.h"

int main() {
  if (!OpenClosedStandardDescriptors()) {
    return 1;
  }
  InstallSignalHandlers();
  return RunAdvertInWindow();
}
