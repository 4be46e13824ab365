#include "frontends/live/live_run.h"

#include "advert/advert.h"
#include "display/emulated/standard_output.h"
#include "frontends/live/signals.h"

namespace {

constexpr uint8_t kEscapeScanCode = 0x01;

}  // namespace

void WriteClosingLines(const uint8_t* bytes, size_t count) {
  // The closing lines are the only output: from their first byte to the
  // end of the run, Ctrl-C ends the program as it does on DOS.
  BeginClosingLines();
  WriteToProcessStandardOutput(bytes, count);
}

void PressStopKey(EmulatedPc& pc) {
  const bool held = pc.Keyboard().Paused();
  pc.PressAndRelease(kEscapeScanCode);
  if (held) {
    pc.PressAndRelease(kEscapeScanCode);
  }
}

void RunLive(const LiveShell& shell) {
  RealTimeClock clock(shell.sleep, shell.stall);
  EmulatedPc pc(clock);
  pc.SetConsoleShowsStandardOutput(shell.consoleShowsStandardOutput);
  if (shell.standardOutput) {
    pc.SetStandardOutput(shell.standardOutput);
  } else {
    pc.SetStandardOutput(WriteClosingLines);
  }
  pc.SetRetraceObserver([&](const Screen& screen) {
    if (TakeSignalAsKey()) {
      PressStopKey(pc);
    }
    shell.retrace(pc, screen);
  });
  if (shell.start) {
    shell.start(pc);
  }
  {
    ActiveMachine active(pc);
    RunAdvert();
  }
  EndOfRun();
  if (shell.end) {
    shell.end(pc);
  }
}
