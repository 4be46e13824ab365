// The host's signals, as the advert takes them: SIGINT, SIGTERM and SIGHUP
// until the closing lines are a key press (one that arrives while the
// window is still opening is pressed at the first retrace); SIGINT while
// the closing lines are being written ends the program at once with exit
// code 255, as Ctrl-C does on DOS; once they are written, all three act as
// by default. SIGPIPE is ignored, so a closed standard output is only a
// failed write.

#pragma once

// Installs the handlers. Called first thing in main, so that no stop
// signal finds the program without them.
void InstallSignalHandlers();

// Whether one of the signals has arrived since the last call; several
// count as one. The live run asks each retrace (live_run.h).
bool TakeSignalAsKey();

// Called before the first byte of the closing lines is written.
void BeginClosingLines();

// Called after the last byte of them: the run is over, and the stop
// signals act as by default again.
void EndOfRun();
