#include "frontends/live/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "frontends/process/signal_actions.h"

namespace {

constexpr int kInterruptedExitCode = 255;

volatile sig_atomic_t signalsArrived = 0;
volatile sig_atomic_t writingClosingLines = 0;
volatile sig_atomic_t waitingForReader = 0;
// The stop signal last taken as a key, 0 if none has come.
volatile sig_atomic_t stopAsked = 0;
void (*volatile restoreBeforeStop)() = nullptr;

// A stop signal that cannot be a key: stop as asked.
void StopAsAsked(int number) {
  if (restoreBeforeStop != nullptr) {
    restoreBeforeStop();
  }
  if (number == SIGINT && writingClosingLines != 0) {
    _exit(kInterruptedExitCode);
  }
  ActAsByDefault(number);
}

void OnSignal(int number) {
  stopAsked = number;
  if (writingClosingLines != 0 || waitingForReader != 0) {
    // Asked to stop while the lines, or what the terminal must be sent,
    // cannot get out.
    StopAsAsked(number);
    return;
  }
  signalsArrived = 1;
}

// The write, at most until the reader has taken nothing for `patience`
// (forever when negative); false when it gave up.
bool WriteWithin(int fd, const uint8_t*& bytes, size_t& count, int patienceMs) {
  const int flags = fcntl(fd, F_GETFL);
  if (patienceMs >= 0 && flags >= 0) {
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  }
  bool gaveUp = false;
  while (count > 0) {
    const ssize_t written = write(fd, bytes, count);
    if (written > 0) {
      bytes += written;
      count -= static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, patienceMs) == 0) {
        gaveUp = true;
        break;
      }
      continue;
    }
    break;  // an error: nothing more will go
  }
  if (patienceMs >= 0 && flags >= 0) {
    fcntl(fd, F_SETFL, flags);
  }
  return !gaveUp;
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
  stopAsked = 0;
}

void BeforeStopEnds(void (*restore)()) {
  restoreBeforeStop = restore;
}

void WriteWaiting(int fd, const uint8_t* bytes, size_t count) {
  const sig_atomic_t wasWaiting = waitingForReader;
  waitingForReader = 1;
  // A stop that came before this write began was a key, and the program
  // is on its way out: a reader that takes nothing must not hold it.
  const int asked = stopAsked;
  if (asked != 0) {
    const int patienceMs = static_cast<int>(kReaderPatienceAfterStop.count());
    if (!WriteWithin(fd, bytes, count, patienceMs)) {
      StopAsAsked(asked);
    }
  } else {
    WriteWithin(fd, bytes, count, -1);
  }
  waitingForReader = wasWaiting;
}
