#include "frontends/main/window_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "advert_version.h"
#include "frontends/sdl/window_module.h"

namespace {

// Where the module is, relative to the program: beside it in the build,
// where installing puts it otherwise. Only these: the code the program
// runs is never chosen by its environment or its working directory.
constexpr const char* kModulePlaces[] = {ADVERT_BUILT_WINDOW_MODULE,
                                         ADVERT_INSTALLED_WINDOW_MODULE};

void SayNoWindow(const std::string& why) {
  std::fprintf(stderr, "advert: cannot show a window: %s\n", why.c_str());
}

// The module's path, or empty with `why` said.
std::filesystem::path FindModule(std::string& why) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    why = "where the program is cannot be read (/proc/self/exe: " + error.message() + ")";
    return {};
  }
  std::string looked;
  for (const char* place : kModulePlaces) {
    const std::filesystem::path path = (program.parent_path() / place).lexically_normal();
    if (std::filesystem::exists(path, error)) {
      return path;
    }
    looked += (looked.empty() ? "" : " nor ") + path.string();
  }
  why = "its module is missing (neither " + looked + " is there)";
  return {};
}

}  // namespace

int RunAdvertInLoadedWindow(bool sayWhyNoDisplay) {
  std::string why;
  const std::filesystem::path path = FindModule(why);
  if (path.empty()) {
    SayNoWindow(why);
    return kNoWindowModule;
  }
  // Every symbol is bound now, so that a module that does not fit fails
  // here, said, rather than mid-run. It stays loaded until the process
  // ends: SDL's own exit handlers are in it.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    SayNoWindow(std::string("its module cannot be loaded: ") + dlerror());
    return kNoWindowModule;
  }
  const auto version =
      reinterpret_cast<WindowModuleVersion>(dlsym(module, kWindowModuleVersionName));
  const auto run = reinterpret_cast<WindowModuleRun>(dlsym(module, kWindowModuleRunName));
  if (version == nullptr || run == nullptr || std::string_view(version()) != kAdvertVersion) {
    SayNoWindow(path.string() + " is not the window module of advert " + kAdvertVersion);
    return kNoWindowModule;
  }
  return run(sayWhyNoDisplay);
}
