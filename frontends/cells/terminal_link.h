// What the picture in cells is shown through: a terminal at the end of a
// link, the one the advert was started in (frontends/terminal) or a
// caller's at the far end of a connection (frontends/telnet). The run in
// cells (cell_run.h) writes, reads and waits only through it; the link
// alone knows its descriptors, its signals and what its bytes must become
// on the way.
//
// Nothing waits without bound: a write that waits for the terminal gives
// way to a stop signal (the local terminal) or to a caller who stopped
// reading (a connection), as each link says.

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frontends/keys/terminal_input.h"
#include "frontends/process/result.h"

// The moment now on the clock the terminal's input is read by.
inline TerminalInput::Moment TerminalNow() {
  return std::chrono::duration_cast<TerminalInput::Moment>(
      std::chrono::steady_clock::now().time_since_epoch());
}

// What a link can tell of how far its bytes have gone (a socket's queue):
// all it was given for the terminal, and how much of that its far end has
// had.
// What a read or write of a link that has lost its terminal (a hang-up, a
// closed connection) comes to.
inline Failure TerminalGone() {
  return WorldFailure("the terminal is gone");
}

struct LinkCarriage {
  uint64_t given = 0;
  uint64_t had = 0;
};

class TerminalLink {
 public:
  virtual ~TerminalLink() = default;

  // Writes what it can of bytes[0..count) without waiting, and nothing
  // while the advert is off the terminal's screen: how many went, or
  // TerminalGone().
  virtual Result<size_t> WriteSome(const char* bytes, size_t count) = 0;
  // Waits at most `timeoutMs` for the terminal to have room for more;
  // false when it had none, or a signal came.
  virtual bool WaitForRoom(int timeoutMs) = 0;
  // Writes all of bytes[0..count), waiting for the terminal as the link
  // allows (see above); nothing while the advert is off its screen.
  virtual void WriteWhole(const char* bytes, size_t count) = 0;
  // Waits at most `timeoutMs` for something to read; false if nothing
  // came, or a signal did.
  virtual bool WaitForInput(int timeoutMs) = 0;
  // Reads what is waiting, without waiting: how many came, or
  // TerminalGone().
  virtual Result<size_t> ReadSome(uint8_t* bytes, size_t capacity) = 0;

  // Where the link can tell it, how far what it was given has gone; false
  // where it cannot (a pty keeps no count of what its terminal read).
  virtual bool Carried(LinkCarriage&) { return false; }
  // The connection's round trip as the link knows it, 0 where it does not:
  // an answer's lateness that is no time of the terminal's line.
  virtual std::chrono::microseconds RoundTrip() { return {}; }

  // The size in cells, 0 x 0 if unknown.
  virtual void Size(int& columns, int& rows) = 0;
  // A cell's size in pixels where the link knows it (a pty's size in
  // pixels); 0 x 0 otherwise, and the terminal is asked.
  virtual void CellPixels(int& width, int& height) = 0;

  // True once after the terminal's size changed, and after the advert
  // came back onto its screen (from Ctrl-Z): a whole picture is wanted.
  virtual bool TakeResized() = 0;
  virtual bool TakeResumed() = 0;

  // Whether a question about the cursor has gone unanswered, told as the
  // run asks and is answered: a way out waits a moment for the answer
  // where it would otherwise reach whatever reads the terminal next.
  virtual void AnswerDue(bool due) = 0;
  // The bytes that set the terminal's palette back as it was, before the
  // pictures first change it: leaving sends them.
  virtual void PaletteWillChange(const std::string& back) = 0;
  // Everything back as it was. Safe to call again.
  virtual void Leave() = 0;
  // The program's standard output, the closing lines, after Leave.
  virtual void ClosingLines(const uint8_t* bytes, size_t count) = 0;
};
