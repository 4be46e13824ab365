// advert: the advert in a window on the host. Takes no arguments and reads
// no configuration.

#include "frontends/sdl/window_run.h"

int main() {
  return RunAdvertInWindow();
}
