#include "frontends/process/result.h"

#include <cstdio>

int SayFailure(const char* program, const Failure& failure) {
  std::fprintf(stderr, "%s: %s\n", program, failure.message.c_str());
  return ExitCodeOf(failure.kind);
}
