#include "frontends/live/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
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
// The stop signal that came last, whenever it came, for a log.
volatile sig_atomic_t stopCame = 0;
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
  stopCame = number;
  if (writingClosingLines != 0 && waitingForReader == 0) {
    // Asked to stop while the lines cannot get out: stop as asked.
    StopAsAsked(number);
    return;
  }
  signalsArrived = 1;
}

// How often a write that waits looks whether a stop signal has come: a
// signal that lands just before the write begins interrupts nothing.
constexpr int kLookEveryMs = 100;

// Writes all of it, waiting for the reader as long as it takes until a
// stop signal has come; from then on, ends the program as asked once the
// reader has taken nothing for kReaderPatienceAfterStop.
void WriteGivingWay(int fd, const uint8_t* bytes, size_t count) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) {
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  }
  timespec lastProgress{};
  clock_gettime(CLOCK_MONOTONIC, &lastProgress);
  while (count > 0) {
    const ssize_t written = write(fd, bytes, count);
    if (written > 0) {
      bytes += written;
      count -= static_cast<size_t>(written);
      clock_gettime(CLOCK_MONOTONIC, &lastProgress);
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EINTR) {
      break;  // an error: nothing more will go
    }
    const int asked = stopAsked;
    if (asked != 0) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      const long waitedMs = (now.tv_sec - lastProgress.tv_sec) * 1000 +
                            (now.tv_nsec - lastProgress.tv_nsec) / 1000000;
      if (waitedMs >= kReaderPatienceAfterStop.count()) {
        StopAsAsked(asked);
      }
    }
    pollfd p{fd, POLLOUT, 0};
    poll(&p, 1, kLookEveryMs);
  }
  if (flags >= 0) {
    fcntl(fd, F_SETFL, flags);
  }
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

int StopSignalCame() {
  return stopCame;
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
  // While it waits, a stop signal is not the closing lines' kind: it is
  // seen by the loop, which ends the program only if the reader then
  // takes nothing.
  const sig_atomic_t wasWaiting = waitingForReader;
  waitingForReader = 1;
  WriteGivingWay(fd, bytes, count);
  waitingForReader = wasWaiting;
}

void EndingSignalCame(int number) {
  stopAsked = number;
}
