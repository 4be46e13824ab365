// What every live run of the advert does the same way, whatever shows it:
// the closing lines to the process's standard output under the Ctrl-C
// bracket, and the key press that a stop (a signal, a closed window or
// terminal) becomes.

#pragma once

#include <cstddef>
#include <cstdint>

#include "display/emulated/emulated_pc.h"

// The emulated PC's standard output during the run: the process's own, with
// the closing lines' bracket (signals.h) opened by their first byte and
// left open until the run is over.
void WriteClosingLines(const uint8_t* bytes, size_t count);

// A key press that surely ends the run: the advert winds down as it would
// for any key. A machine held by Pause takes the first press only to
// resume, so it gets a second.
void PressStopKey(EmulatedPc& pc);
