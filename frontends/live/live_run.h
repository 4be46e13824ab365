// The advert live, told once for every front end that shows it as it
// happens (the window, the terminal, the web page): a real-time clock, the
// emulated PC, the run and its wind-down. A front end gives only what is
// its own: how it shows each retrace and hands over its keys, where the
// closing lines go and what it does once the program has ended (its
// LiveShell), and how its clock waits and how far it may fall behind
// (LiveSettings).
//
// Each retrace, before the front end's own part, a stop signal that came
// (signals.h) becomes a key press, so that every front end ends alike on
// SIGINT, SIGTERM and SIGHUP.

#pragma once

#include <cstddef>
#include <cstdint>

#include "display/emulated/clock.h"
#include "display/emulated/emulated_pc.h"
#include "display/emulated/vga_timing.h"

// How far behind the real time a live run may fall before the time is
// dropped rather than lived through in a burst (a stall). A thread that
// sleeps wakes well within a retrace, so one retrace behind is already a
// stall...
constexpr vga::Dots kSleepingStall = vga::kDotsPerFrame;
// ... but where showing a picture waits for the display's refresh (the
// window's GPU path, a page's animation frames) or may take longer than a
// retrace (a very large window), a present can take a whole refresh
// period or more and a frame may be dropped: there only more than a tenth
// of a second behind is one.
constexpr vga::Dots kRefreshStall = vga::kPixelClockHz / 10;

// The machine's moment as the live run starts: the last line before a
// retrace. The PC was on before the program started, at no moment in
// particular; this one spares the first picture most of a frame's wait.
constexpr vga::Dots kLiveRunStart = vga::kRetraceStart - vga::kDotsPerLine;

// What a front end gives the live run: its own part, called by RunLive.
class LiveShell {
 public:
  virtual ~LiveShell() = default;
  // Once, with the machine made, before the advert starts.
  virtual void Start(EmulatedPc&) {}
  // Each retrace: show the picture, hand the machine what keys came.
  virtual void Retrace(EmulatedPc& pc, const Screen& screen) = 0;
  // The program's standard output: the closing lines. By default the
  // process's own, under the Ctrl-C bracket.
  virtual void StandardOutput(const uint8_t* bytes, size_t count);
  // Once the program has ended and the stop signals act as by default
  // again: the machine as the program left it.
  virtual void End(EmulatedPc&) {}
};

// How the live run's clock and console behave on the front end's host.
struct LiveSettings {
  // How the real-time clock waits (RealTimeClock's SleepUntil) and how
  // far it may fall behind.
  RealTimeClock::SleepUntil sleep = RealTimeClock::SleepOnMonotonicClock;
  vga::Dots stall = kSleepingStall;
  // Whether the text screen shows standard output too, as DOS's console.
  bool consoleShowsStandardOutput = false;
};

// Runs the advert live from start to exit with `shell`'s part, then its
// End. Called after InstallSignalHandlers (signals.h) where the host has
// signals.
void RunLive(LiveShell& shell, const LiveSettings& settings = {});

// The emulated PC's standard output during the run: the process's own, with
// the closing lines' bracket (signals.h) opened by their first byte and
// left open until the run is over.
void WriteClosingLines(const uint8_t* bytes, size_t count);

// A run that has lasted `seconds` of real time ends as a key would end
// it: the fade-out, the closing lines. Set by the program before the run,
// for whichever front end shows it; 0, as before any is set, is no limit.
void LimitRunTime(uint64_t seconds);

// Whether the run's time was up before any key ended it. For the front
// end's word on how it ended, after RunLive.
bool RunTimeWasUp();

// A key press that surely ends the run: the advert winds down as it would
// for any key. A machine held by Pause takes the first press only to
// resume, so it gets a second.
void PressStopKey(EmulatedPc& pc);
