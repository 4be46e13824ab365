// The host's signals as every host program handles them: which ones ask a
// program to stop, installing a handler, holding signals back around work
// that must not be cut in two, and doing from a handler what the signal
// would have done without one. What a signal means to a program is the
// program's own (frontends/live/signals.h for a live run, the recorder's
// output file); how it is done is here, once.

#pragma once

#include <signal.h>

#include <initializer_list>
#include <span>

// Ctrl-C, kill's default and a hang-up: the signals that ask a program to
// stop.
inline constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The other signals whose default action ends the program and that a
// handler can catch: the faults, and those a program may be sent by
// another, a timer or a limit (ulimit -t sends SIGXCPU). A program that
// changed something outside itself (a terminal's settings) puts it back
// on each before it ends. The real-time signals end it too; they are
// counted at run time (SIGRTMIN is no constant).
inline constexpr int kEndingSignals[] = {SIGSEGV, SIGBUS,  SIGILL,  SIGFPE,  SIGABRT, SIGQUIT,
                                         SIGTRAP, SIGSYS,  SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                         SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};

// Installs `handler` for `number` with sigaction `flags` (SA_RESTART,
// SA_RESETHAND...). Without SA_RESTART a write blocked when the signal
// comes returns, so the loop around it sees what the handler set. With
// `holdStopSignals`, the stop signals wait while the handler runs.
void InstallHandler(int number, void (*handler)(int), int flags = 0, bool holdStopSignals = false);
// The same handler for every stop signal.
void InstallStopHandler(void (*handler)(int), int flags = 0, bool holdStopSignals = false);
// The same handler for every ending signal, the real-time ones too.
void InstallEndingHandler(void (*handler)(int), int flags = 0);
// Every stop signal acts as by default again.
void DefaultStopSignals();

// A write past the file size limit (ulimit -f) fails with EFBIG, and one
// to a pipe nobody reads with EPIPE, rather than SIGXFSZ or SIGPIPE ending
// the program unannounced: for a program that reports what it could not
// write, and leaves no partial file behind.
void FailWritesRatherThanSignal();

// For a handler: does at once what `number` does without a handler. A
// signal that ends the program ends it here; a stop signal (SIGTSTP)
// stops it, and once continued returns with the default action still
// installed. Async-signal-safe.
void ActAsByDefault(int number);

// Holds the given signals back for its lifetime; they arrive when it ends.
class SignalsHeld {
 public:
  explicit SignalsHeld(std::initializer_list<int> numbers)
      : SignalsHeld(std::span<const int>(numbers.begin(), numbers.size())) {}
  explicit SignalsHeld(std::span<const int> numbers);
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};
