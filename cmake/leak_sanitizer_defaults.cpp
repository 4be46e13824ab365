// The sanitize build's LeakSanitizer settings and suppressions, built into each of its
// programs so that it runs clean wherever the release build does, with no
// LSAN_OPTIONS to give. Each names a system library's allocation that it
// keeps until exit on purpose, or one it loses itself; the advert's own
// code is never suppressed.

extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_suppressions();

// A clean run says nothing: not even which suppressions it used.
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}

extern "C" const char* __lsan_default_suppressions() {
  return
      // D-Bus, which SDL brings in, keeps its connection's buffers.
      "leak:libdbus-1.so\n"
      // Xlib and XCB keep the display's and the input method's state.
      "leak:libX11.so\n"
      "leak:libxcb.so\n"
      // SDL keeps what it read of the display and the keyboard.
      "leak:libSDL2-2.0.so\n"
      // glibc's setlocale and newlocale lose the list of folders they build
      // from LOCPATH, when a locale is looked for there.
      "leak:__argz_add_sep\n";
}
