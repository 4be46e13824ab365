// The terminal the advert runs in: raw keys, the alternate screen, writes
// that never block, its size, and the promise that it comes back exactly
// as it was, on every path out: the end of the run, a stop (Ctrl-Z, then
// back with SIGCONT), and a crash or any other signal that ends the
// program (restored from the signal handler, with async-signal-safe calls
// only).
//
// It works on standard input and output as they are: keys are read only
// when the terminal has some, a picture is written without waiting, and
// the few sequences that enter, leave and ask wait for the terminal to
// take them, so that none of them is lost to a busy terminal; a stop
// signal ends that wait (frontends/live/signals.h), with the terminal's
// settings put back. The run in cells (frontends/cells/cell_run.h) sees
// it as any link.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frontends/cells/terminal_link.h"
#include "frontends/process/result.h"

class TerminalDevice final : public TerminalLink {
 public:
  // Opens the terminal on standard input and output; the world's failure
  // when they are not both a terminal, or cannot be used as one.
  Outcome Open();

  // Raw mode (no echo, no line editing; the stop keys still signal), the
  // alternate screen, the cursor hidden.
  void Enter();

  // The link's part. Writes go nowhere while the advert is off the screen
  // (stopped by Ctrl-Z, or not yet back); the terminal is gone on EIO or
  // a hang-up. The size is the pty's; a cell's size in pixels is its size
  // in pixels where the terminal sets it. A resize is SIGWINCH, coming back
  // SIGCONT after a stop, and then the terminal has been entered again.
  // A cursor question still due is waited for on every way out, so that
  // its answer does not reach the shell. The closing lines go to standard
  // output in the locale's encoding (display/emulated/standard_output.h).
  Result<size_t> WriteSome(const char* bytes, size_t count) override;
  bool WaitForRoom(int timeoutMs) override;
  void WriteWhole(const char* bytes, size_t count) override;
  bool WaitForInput(int timeoutMs) override;
  Result<size_t> ReadSome(uint8_t* bytes, size_t capacity) override;
  void Size(int& columns, int& rows) override;
  void CellPixels(int& width, int& height) override;
  bool TakeResized() override;
  bool TakeResumed() override;
  void AnswerDue(bool due) override;
  void PaletteWillChange(const std::string& back) override;
  void Leave() override;
  void ClosingLines(const uint8_t* bytes, size_t count) override;
};
