// The entry of the window's module, which advert loads only to show a
// window: C names, as the program finds them with dlsym, and C types
// across the edge.

#pragma once

extern "C" {

// The version of advert the module was built with. The module runs on
// the live run of the program that loads it, so one from another build of
// advert is not this program's.
using WindowModuleVersion = const char* (*)();
const char* advert_window_version();

// The version of the entry below, kWindowModuleEntry where the module was
// built: counted up whenever the entry changes, so that a module with
// another cannot be taken for this program's, even from a build of the
// same version of advert.
using WindowModuleEntry = int (*)();
int advert_window_entry();

// What a run in the window came to: done (failed 0), or an Outcome's
// failure as its FailureKind (frontends/process/result.h) and its message,
// which the module keeps until it runs again.
struct WindowModuleOutcome {
  int failed;
  int kind;
  const char* message;
};

// RunAdvertInWindow (window_run.h), with nothing called after each
// picture.
using WindowModuleRun = WindowModuleOutcome (*)();
WindowModuleOutcome advert_window_run();
}

inline constexpr int kWindowModuleEntry = 2;

inline constexpr char kWindowModuleVersionName[] = "advert_window_version";
inline constexpr char kWindowModuleEntryName[] = "advert_window_entry";
inline constexpr char kWindowModuleRunName[] = "advert_window_run";
