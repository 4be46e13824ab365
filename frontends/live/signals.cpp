#include "frontends/live/signals.h"

#include <signal.h>
#include <unistd.h>

#include "frontends/process/signal_actions.h"

namespace {

constexpr int kInterruptedExitCode = 255;

volatile sig_atomic_t signalsArrived = 0;
volatile sig_atomic_t writingClosingLines = 0;

void OnSignal(int number) {
  if (writingClosingLines != 0) {
    if (number == SIGINT) {
      _exit(kInterruptedExitCode);
    }
    // Asked to stop while the lines cannot get out: stop as asked.
    ActAsByDefault(number);
    return;
  }
  signalsArrived = 1;
}

}  // namespace

void InstallSignalHandlers() {
  // No SA_RESTART: a blocked write returns, so its loop sees the state.
  InstallStopHandler(OnSignal);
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
  DefaultStopSignals();
  writingClosingLines = 0;
}
