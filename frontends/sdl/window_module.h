// The entry of the window's module, which advert loads only to show a
// window: C names, as the program finds them with dlsym.

#pragma once

extern "C" {

// The version of advert the module was built with. The module runs on
// the live run of the program that loads it, so one from another build of
// advert is not this program's.
using WindowModuleVersion = const char* (*)();
const char* advert_window_version();

// RunAdvertInWindow (window_run.h), with nothing called after each
// picture.
using WindowModuleRun = int (*)(bool sayWhyNoDisplay);
int advert_window_run(bool sayWhyNoDisplay);
}

inline constexpr char kWindowModuleVersionName[] = "advert_window_version";
inline constexpr char kWindowModuleRunName[] = "advert_window_run";
