/*
 * These functions wrap sigaction, signal and sigprocmask, changing what a signal does to the
 * process or which signals are blocked. The installers walk the header's signal lists and go
 * through InstallHandler. SignalsHeld blocks on construction and restores on destruction, so the
 * hold is tied to a scope.
 */
#include "frontends/process/signal_actions.h"

void InstallHandler(int number, void (*handler)(int), int flags, bool holdStopSignals) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  if (holdStopSignals) {
    // These join the mask in force while the handler runs: a SIGTERM arriving during a SIGINT
    // handler waits for it to return.
    for (int stop : kStopSignals) {
      sigaddset(&action.sa_mask, stop);
    }
  }
  action.sa_flags = flags;
  sigaction(number, &action, nullptr);
}

void InstallStopHandler(void (*handler)(int), int flags, bool holdStopSignals) {
  for (int number : kStopSignals) {
    InstallHandler(number, handler, flags, holdStopSignals);
  }
}

void InstallEndingHandler(void (*handler)(int), int flags) {
  for (int number : kEndingSignals) {
    InstallHandler(number, handler, flags);
  }
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
    InstallHandler(number, handler, flags);
  }
}

void DefaultStopSignals() {
  for (int number : kStopSignals) {
    signal(number, SIG_DFL);
  }
}

void FailWritesRatherThanSignal() {
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
}

void ActAsByDefault(int number) {
  // The signal is held back while its own handler runs: let it through,
  // or raising it would only come back to the handler.
  signal(number, SIG_DFL);
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, number);
  // With the default action already in place, an instance still pending acts here, before raise is
  // reached.
  sigprocmask(SIG_UNBLOCK, &just, nullptr);
  raise(number);
}

SignalsHeld::SignalsHeld(std::span<const int> numbers) {
  sigset_t held;
  sigemptyset(&held);
  for (int number : numbers) {
    sigaddset(&held, number);
  }
  sigprocmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld() {
  // The whole earlier mask comes back, so a signal that was already blocked stays blocked and
  // holds can nest.
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}
