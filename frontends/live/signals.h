// The host's signals, as the advert takes them. Until the closing lines,
// SIGINT, SIGTERM and SIGHUP are each a key press (one that comes while
// the window is still opening is pressed at the first retrace). While the
// closing lines are being written, SIGINT ends the program at once with
// exit code 255, as Ctrl-C does on DOS. Once they are written, all three
// act as by default. SIGPIPE is ignored, so a closed standard output is only a
// failed write.
//
// A write that waits for its reader (WriteWaiting: a terminal's entering,
// leaving and questions) gives way to a stop signal: once one has come,
// before the write or while it waits, a reader that takes nothing for
// kReaderPatienceAfterStop ends the program as the signal asks (as during
// the closing lines where it is part of them), since the run cannot go on
// to take it as a key; a reader that takes the bytes lets the write end,
// and the signal is a key as ever.

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

// How long a write waits for a reader that takes nothing once a stop
// signal has asked the program to end.
inline constexpr std::chrono::milliseconds kReaderPatienceAfterStop{1000};

// Installs the handlers. Called first thing in main, so that no stop
// signal finds the program without them.
void InstallSignalHandlers();

// Whether one of the signals has arrived since the last call; several
// count as one. The live run asks each retrace (live_run.h).
bool TakeSignalAsKey();

// The stop signal that came last during the run, 0 if none did: for a
// front end's log.
int StopSignalCame();

// Called before the first byte of the closing lines is written.
void BeginClosingLines();

// Called after the last byte of them: the run is over, and the stop
// signals act as by default again.
void EndOfRun();

// What a front end puts back before a stop signal ends the program (the
// terminal's settings); called from the handler, so async-signal-safe.
// Nothing by default.
void BeforeStopEnds(void (*restore)());

// Writes all of bytes[0..count) to `fd`, which may block, waiting for its
// reader as said above; stops at the first error. Async-signal-safe.
void WriteWaiting(int fd, const uint8_t* bytes, size_t count);

// For the handler of a signal that ends the program without being a stop
// signal (signal_actions.h's kEndingSignals), before it puts back what the
// program changed: from then on a write that waits gives way as after a
// stop signal, and ends the program by `number`. Async-signal-safe.
void EndingSignalCame(int number);
