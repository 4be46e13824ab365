// The stop signals in each phase of a run, in a child process each: the
// advert's wind-down on the virtual clock, its closing lines through the
// window's standard output, and a signal raised at a chosen moment.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "advert/advert.h"
#include "display/emulated/emulated_pc.h"
#include "frontends/live/live_run.h"
#include "frontends/live/signals.h"
#include "frontends/steps/column_steps.h"

namespace {

constexpr int kRunEnded = 0;

// Where in the run the signal is raised.
enum class Moment { kBeforeTheLines, kBetweenTwoWrites, kAfterTheLastWrite, kAfterTheRun };

// Runs the advert to one column step and its wind-down, with standard
// output going nowhere, raising `number` at `moment`. Exits with 0 if it
// lived to the end of the run.
[[noreturn]] void RunRaising(int number, Moment moment) {
  const int devNull = open("/dev/null", O_WRONLY);
  dup2(devNull, STDOUT_FILENO);
  InstallSignalHandlers();
  VirtualClock clock;
  EmulatedPc pc(clock);
  int writes = 0;
  pc.SetStandardOutput([&](const uint8_t* bytes, size_t count) {
    WriteClosingLines(bytes, count);
    ++writes;
    if ((moment == Moment::kBetweenTwoWrites && writes == 1) ||
        (moment == Moment::kAfterTheLastWrite && writes == 4)) {
      raise(number);
    }
  });
  ActiveMachine active(pc);
  StartAdvert();
  PressKeyAtColumnStep(pc, 1);
  ScrollUntilKey();
  if (moment == Moment::kBeforeTheLines) {
    raise(number);
    if (!TakeSignalAsKey()) {
      _exit(1);  // the signal was lost
    }
  }
  WindDownAdvert();
  EndOfRun();
  if (moment == Moment::kAfterTheRun) {
    raise(number);
  }
  _exit(kRunEnded);
}

}  // namespace

TEST(SignalsDeathTest, CtrlCFromTheFirstByteOfTheLinesToTheLastEndsWith255) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunRaising(SIGINT, Moment::kBetweenTwoWrites), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(RunRaising(SIGINT, Moment::kAfterTheLastWrite), testing::ExitedWithCode(255), "");
}

TEST(SignalsDeathTest, TheOtherStopSignalsDuringTheLinesStopTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int number : {SIGTERM, SIGHUP}) {
    EXPECT_EXIT(RunRaising(number, Moment::kBetweenTwoWrites), testing::KilledBySignal(number), "")
        << strsignal(number);
  }
}

TEST(SignalsDeathTest, BeforeTheLinesEachStopSignalIsAKey) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(RunRaising(number, Moment::kBeforeTheLines), testing::ExitedWithCode(kRunEnded), "")
        << strsignal(number);
  }
}

TEST(SignalsDeathTest, OnceTheRunIsOverTheStopSignalsActAsByDefault) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(RunRaising(number, Moment::kAfterTheRun), testing::KilledBySignal(number), "")
        << strsignal(number);
  }
}

namespace {

// A pipe nobody reads, full: a write to it waits for ever.
int FullPipe() {
  int ends[2];
  if (pipe(ends) != 0) {
    _exit(2);
  }
  fcntl(ends[1], F_SETFL, O_NONBLOCK);
  const char block[4096] = {};
  while (write(ends[1], block, sizeof block) > 0) {
  }
  fcntl(ends[1], F_SETFL, 0);
  return ends[1];
}

// Waits to write to a reader that takes nothing, with `number` raised
// before the write begins (`early`) or while it waits. Exits with 0 if the
// write let it live.
[[noreturn]] void WaitForAReaderRaising(int number, bool early) {
  InstallSignalHandlers();
  const int out = FullPipe();
  if (early) {
    raise(number);
    if (!TakeSignalAsKey()) {
      _exit(1);
    }
  } else {
    std::thread([number] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      kill(getpid(), number);
    }).detach();
  }
  const uint8_t byte = 0;
  WriteWaiting(out, &byte, 1);
  _exit(kRunEnded);
}

}  // namespace

TEST(SignalsDeathTest, AStopSignalEndsAWriteThatWaitsForItsReader) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(WaitForAReaderRaising(number, false), testing::KilledBySignal(number), "")
        << strsignal(number);
  }
}

TEST(SignalsDeathTest, AStopTakenAsAKeyEndsAWriteWhoseReaderTakesNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(WaitForAReaderRaising(SIGTERM, true), testing::KilledBySignal(SIGTERM), "");
}

namespace {

// A signal that ends the program came, and its handler puts the terminal
// back through a reader that takes nothing: the write gives way, and the
// program ends by that signal.
[[noreturn]] void PutBackAfterEndingSignal(int number) {
  InstallSignalHandlers();
  const int out = FullPipe();
  EndingSignalCame(number);
  const uint8_t byte = 0;
  WriteWaiting(out, &byte, 1);
  _exit(kRunEnded);
}

}  // namespace

TEST(SignalsDeathTest, AfterAnEndingSignalAWriteWhoseReaderTakesNothingEndsByIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int number : {SIGUSR1, SIGXCPU}) {
    EXPECT_EXIT(PutBackAfterEndingSignal(number), testing::KilledBySignal(number), "")
        << strsignal(number);
  }
}
