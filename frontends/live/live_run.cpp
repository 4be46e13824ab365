#include "frontends/live/live_run.h"

#include "advert/advert.h"
#include "display/emulated/scan_codes.h"
#include "display/emulated/standard_output.h"
#include "frontends/live/signals.h"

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
  pc.SetRetraceObserver([&](const Screen& screen) {
    if (TakeSignalAsKey()) {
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
