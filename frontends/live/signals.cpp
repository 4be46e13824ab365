#include "frontends/live/signals.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>

namespace {

constexpr int kInterruptedExitCode = 255;
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t signalsArrived = 0;
volatile sig_atomic_t writingClosingLines = 0;

void OnSignal(int number) {
  if (writingClosingLines != 0) {
    if (number == SIGINT) {
      _exit(kInterruptedExitCode);
    }
    // Asked to stop while the lines cannot get out: stop as asked.
    signal(number, SIG_DFL);
    raise(number);
    return;
  }
  signalsArrived = 1;
}

}  // namespace

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // a blocked write returns, so its loop sees the state
  for (int number : kStopSignals) {
    sigaction(number, &action, nullptr);
  }
  signal(SIGPIPE, SIG_IGN);
}

bool TakeSignalAsKey() {
  if (signalsArrived == 0) {
    return false;
  }
  signalsArrived = 0;
  return true;
}

void BeginClosingLines() {
  writingClosingLines = 1;
}

void EndOfRun() {
  for (int number : kStopSignals) {
    signal(number, SIG_DFL);
  }
  writingClosingLines = 0;
}
