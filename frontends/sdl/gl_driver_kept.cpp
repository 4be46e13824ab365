#include "frontends/sdl/gl_driver_kept.h"

#ifdef ADVERT_SANITIZE

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace {

// Mesa's drivers are the shared objects in a "dri" folder (swrast_dri.so,
// iris_dri.so...).
int KeepIfGlDriver(dl_phdr_info* info, size_t, void*) {
  if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "/dri/") != nullptr) {
    // Another reference that is never given back, and the module marked
    // never to be unloaded.
    dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
  return 0;
}

}  // namespace

void KeepGlDriverLoaded() {
  dl_iterate_phdr(KeepIfGlDriver, nullptr);
}

#else

void KeepGlDriverLoaded() {}

#endif
