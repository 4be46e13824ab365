// What a fallible function of the host programs returns: its value, or
// why it has none. Each program's main, and each front end's edge, turns
// a failure into its message and exit code; nothing below them prints or
// exits.

#pragma once

#include <string>
#include <utility>
#include <variant>

enum class FailureKind {
  kCommandLine,  // the command line is wrong: exit 2, and where to read more is said
  kUsage,        // what the person gave is wrong (a file of theirs): exit 2
  kWorld,        // the world would not do it (a write failed, nowhere to show): exit 1
  kNoDisplay,    // no display answers where the environment points: exit 1, and a
                 // program started in a terminal may show itself there instead
};

struct Failure {
  FailureKind kind;
  std::string message;  // one line, without the program's name
};

inline Failure CommandLineFailure(std::string message) {
  return Failure{FailureKind::kCommandLine, std::move(message)};
}
inline Failure UsageFailure(std::string message) {
  return Failure{FailureKind::kUsage, std::move(message)};
}
inline Failure WorldFailure(std::string message) {
  return Failure{FailureKind::kWorld, std::move(message)};
}
inline Failure NoDisplayFailure(std::string message) {
  return Failure{FailureKind::kNoDisplay, std::move(message)};
}

// A failure of the world as the system said it, for a call that has just
// failed: "doing: reason", the reason errno's.
Failure ErrnoFailure(const std::string& doing);

// The exit code a failure ends a program with.
constexpr int ExitCodeOf(FailureKind kind) {
  return kind == FailureKind::kWorld || kind == FailureKind::kNoDisplay ? 1 : 2;
}

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}            // NOLINT: a value is a result
  Result(Failure failure) : state_(std::move(failure)) {}  // NOLINT: so is a failure

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Failure& failure() const { return std::get<1>(state_); }

 private:
  std::variant<T, Failure> state_;
};

// A result with no value: done, or a failure.
struct Done {};
using Outcome = Result<Done>;

// Says a failure on standard error as "PROGRAM: message", one line (for
// a mistake in the command line a second, "(PROGRAM --help tells more)"),
// and returns the exit code it ends the program with. For each program's
// main.
int SayFailure(const char* program, const Failure& failure);

// The exit code an outcome ends a program with: 0 when done, else as
// SayFailure says it.
int SayOutcome(const char* program, const Outcome& outcome);
