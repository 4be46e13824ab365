// The terminal the advert runs in: raw keys, the alternate screen, writes
// that never block, its size, and the promise that it comes back exactly
// as it was, on every path out: the end of the run, a stop (Ctrl-Z, then
// back with SIGCONT), and a crash inside the program (restored from the
// signal handler, with async-signal-safe calls only).
//
// Keys and pictures go through descriptions of the terminal of their own,
// opened non-blocking, so that the shell's standard input and output keep
// their flags; the few sequences that enter, leave and ask go to standard
// output as it is, so that none of them is lost to a busy terminal.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frontends/terminal/cell_picture.h"

// What the terminal says of itself when asked at the start.
struct TerminalAnswers {
  std::string version;              // XTVERSION's text, such as "XTerm(379)"; empty if none
  bool synchronizedOutput = false;  // mode 2026 is known to it
  bool answered = false;            // it answered at all (its device attributes)
};

class TerminalDevice {
 public:
  // Opens the terminal on standard input and output; false, with the
  // reason in `error`, when they are not both a terminal.
  bool Open(std::string& error);

  // Asks the terminal what it is (XTVERSION, mode 2026, device attributes)
  // and waits for the answers at most `timeoutMs`. Called once, in raw
  // mode, before the run.
  TerminalAnswers Ask(int timeoutMs);

  // Raw mode (no echo, no line editing; the stop keys still signal), the
  // alternate screen, the cursor hidden. `paletteMode` says whether
  // leaving must reset the palette.
  void Enter(bool paletteMode);
  // Everything back as it was. Safe to call again.
  void Leave();

  // The size in cells, 0 x 0 if unknown.
  void Size(int& columns, int& rows) const;

  // Writes what it can of bytes[0..count) without waiting, and nothing
  // while the advert is off its screen (stopped by Ctrl-Z, or not yet
  // back); returns how many went, or -1 when the terminal is gone (EIO,
  // hung up).
  long WriteSome(const char* bytes, size_t count);
  // Reads what is waiting, without waiting; -1 when the terminal is gone.
  long ReadSome(uint8_t* bytes, size_t capacity);

  // True once after SIGWINCH, and after coming back from a stop (SIGCONT):
  // then the terminal has been entered again and wants a whole picture.
  bool TakeResized();
  bool TakeResumed();

 private:
  int input_ = -1;
  int output_ = -1;
};
