/*
 * Turns failures into a message on standard error and an exit code, and errno into a failure.
 */
#include "frontends/process/result.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

Failure ErrnoFailure(const std::string& doing) {
  const int error = errno;  // before anything else can change it
  return WorldFailure(doing + ": " + std::strerror(error));
}

int SayFailure(const char* program, const Failure& failure) {
  std::fprintf(stderr, "%s: %s\n", program, failure.message.c_str());
  // kUsage exits with 2 as well but gets no hint, since --help would not mend a bad file.
  if (failure.kind == FailureKind::kCommandLine) {
    std::fprintf(stderr, "(%s --help tells more)\n", program);
  }
  return ExitCodeOf(failure.kind);
}

int SayOutcome(const char* program, const Outcome& outcome) {
  return outcome ? 0 : SayFailure(program, outcome.failure());
}
