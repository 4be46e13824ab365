#include "frontends/live/live_run.h"

#include <chrono>

#include "advert/advert.h"
#include "display/emulated/scan_codes.h"
#include "display/emulated/standard_output.h"
#include "frontends/live/signals.h"

namespace {

uint64_t runTimeLimit = 0;  // seconds; 0: none
bool runTimeWasUp = false;

}  // namespace

void LimitRunTime(uint64_t seconds) {
  runTimeLimit = seconds;
}

bool RunTimeWasUp() {
  return runTimeWasUp;
}

void WriteClosingLines(const uint8_t* bytes, size_t count) {
  // The closing lines are the only output: from their first byte to the
  // end of the run, Ctrl-C ends the program as it does on DOS.
  BeginClosingLines();
  WriteToProcessStandardOutput(bytes, count);
}

void PressStopKey(EmulatedPc& pc) {
  const bool held = pc.Keyboard().Paused();
  pc.PressAndRelease(scan::kEscape);
  if (held) {
    pc.PressAndRelease(scan::kEscape);
  }
}

void LiveShell::StandardOutput(const uint8_t* bytes, size_t count) {
  WriteClosingLines(bytes, count);
}

void RunLive(LiveShell& shell, const LiveSettings& settings) {
  RealTimeClock clock(settings.sleep, settings.stall, RealTimeClock::MonotonicNanoseconds,
                      kLiveRunStart);
  EmulatedPc pc(clock);
  pc.SetConsoleShowsStandardOutput(settings.consoleShowsStandardOutput);
  pc.SetStandardOutput(
      [&shell](const uint8_t* bytes, size_t count) { shell.StandardOutput(bytes, count); });
  // The time limit counts from the start on the host's own clock: what a
  // stalled run did not live through counts too.
  const auto start = std::chrono::steady_clock::now();
  bool keyCame = false;
  pc.SetKeyPollObserver([&] { keyCame = keyCame || !pc.Keyboard().Empty(); });
  pc.SetRetraceObserver([&](const Screen& screen) {
    if (TakeSignalAsKey()) {
      PressStopKey(pc);
    }
    if (runTimeLimit != 0 && !keyCame && !runTimeWasUp &&
        std::chrono::steady_clock::now() - start >= std::chrono::seconds(runTimeLimit)) {
      runTimeWasUp = true;
      PressStopKey(pc);
    }
    shell.Retrace(pc, screen);
  });
  shell.Start(pc);
  {
    ActiveMachine active(pc);
    RunAdvert();
  }
  EndOfRun();
  shell.End(pc);
}
