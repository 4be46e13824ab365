// What the fuzz targets share: libFuzzer's bytes as the arguments of a
// command line, and a failure that libFuzzer reports as a crash.

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The bytes split at each NUL, as the kernel hands a program its
// arguments.
inline std::vector<std::string> ArgumentsOf(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  return args;
}

// Stops the run, as a crash, when what must hold does not.
inline void MustHold(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "does not hold: %s\n", what);
    std::abort();
  }
}
