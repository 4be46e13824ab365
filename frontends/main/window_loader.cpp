#include "frontends/main/window_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "advert_version.h"

namespace {

// Where the module is, relative to the program: beside it in the build,
// where installing puts it otherwise. Only these: the code the program
// runs is never chosen by its environment or its working directory.
constexpr const char* kModulePlaces[] = {ADVERT_BUILT_WINDOW_MODULE,
                                         ADVERT_INSTALLED_WINDOW_MODULE};

Failure NoWindow(const std::string& why) {
  return WorldFailure("cannot show a window: " + why);
}

// The module's path, or why there is none.
Result<std::filesystem::path> FindModule() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return NoWindow("where the program is cannot be read (/proc/self/exe: " + error.message() +
                    ")");
  }
  std::string looked;
  for (const char* place : kModulePlaces) {
    const std::filesystem::path path = (program.parent_path() / place).lexically_normal();
    if (std::filesystem::exists(path, error)) {
      return path;
    }
    looked += (looked.empty() ? "" : " nor ") + path.string();
  }
  return NoWindow("its module is missing (neither " + looked + " is there)");
}

}  // namespace

Result<WindowModuleRun> LoadWindowModule() {
  const Result<std::filesystem::path> path = FindModule();
  if (!path) {
    return path.failure();
  }
  // Every symbol is bound now, so that a module that does not fit fails
  // here, said, rather than mid-run. It stays loaded until the process
  // ends: SDL's own exit handlers are in it.
  void* module = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    return NoWindow(std::string("its module cannot be loaded: ") + dlerror());
  }
  const auto version =
      reinterpret_cast<WindowModuleVersion>(dlsym(module, kWindowModuleVersionName));
  const auto entry = reinterpret_cast<WindowModuleEntry>(dlsym(module, kWindowModuleEntryName));
  const auto run = reinterpret_cast<WindowModuleRun>(dlsym(module, kWindowModuleRunName));
  if (version == nullptr || entry == nullptr || run == nullptr ||
      std::string_view(version()) != kAdvertVersion || entry() != kWindowModuleEntry) {
    return NoWindow(path->string() + " is not the window module of advert " + kAdvertVersion);
  }
  return run;
}

Outcome RunAdvertInLoadedWindow(WindowModuleRun run) {
  const WindowModuleOutcome shown = run();
  if (shown.failed == 0) {
    return Done{};
  }
  return Failure{static_cast<FailureKind>(shown.kind),
                 shown.message == nullptr ? "" : shown.message};
}
