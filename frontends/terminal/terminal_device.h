// The terminal the advert runs in: raw keys, the alternate screen, writes
// that never block, its size, and the promise that it comes back exactly
// as it was, on every path out: the end of the run, a stop (Ctrl-Z, then
// back with SIGCONT), and a crash inside the program (restored from the
// signal handler, with async-signal-safe calls only).
//
// It works on standard input and output as they are: keys are read only
// when the terminal has some, a picture is written without waiting, and
// the few sequences that enter, leave and ask wait for the terminal to
// take them, so that none of them is lost to a busy terminal; a stop
// signal ends that wait (frontends/live/signals.h), with the terminal's
// settings put back.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frontends/keys/terminal_input.h"
#include "frontends/terminal/cell_picture.h"

// What the terminal says of itself when asked at the start.
struct TerminalAnswers {
  std::string version;              // XTVERSION's text, such as "XTerm(379)"; empty if none
  bool synchronizedOutput = false;  // mode 2026 is known to it
  bool decodesUtf8 = false;         // asked, it took a two-byte character as one
  bool answered = false;            // it answered at all (its device attributes)
  // For the choice of colours and of the picture's shape; filled where the
  // terminal answers.
  std::string deviceAttributes;  // the primary device attributes' parameters, "64;1;2;6;22"
  bool paletteAnswered = false;  // it told the colour of a palette entry (OSC 4 query)
  int cellWidth = 0;             // a cell's size in pixels; 0 when unknown
  int cellHeight = 0;
};

// The moment now on the clock the terminal's input is read by.
TerminalInput::Moment TerminalNow();

class TerminalDevice {
 public:
  // Opens the terminal on standard input and output; false, with the
  // reason in `error`, when they are not both a terminal.
  bool Open(std::string& error);

  // Raw mode (no echo, no line editing; the stop keys still signal), the
  // alternate screen, the cursor hidden.
  void Enter();

  // Asks the terminal what it is (XTVERSION, mode 2026, device attributes)
  // and, with `askEncoding`, whether it decodes UTF-8; waits for the
  // answers at most `timeoutMs`. What is read goes through `input`, which
  // goes on taking the answers that come later; keys typed meanwhile are
  // appended to `keys`. Called once, after Enter, before the run.
  TerminalAnswers Ask(TerminalInput& input, int timeoutMs, bool askEncoding, std::string& keys);

  // The pictures will redefine the terminal's palette: asks for every
  // entry's colour (waiting at most `timeoutMs`, answers and keys through
  // `input` as Ask does) so that leaving sets each back as it was; an
  // entry the terminal did not tell is reset to its default (OSC 104).
  void PaletteWillChange(TerminalInput& input, int timeoutMs, std::string& keys);
  // Everything back as it was. Safe to call again.
  void Leave();

  // The size in cells, 0 x 0 if unknown.
  void Size(int& columns, int& rows) const;

  // Writes what it can of bytes[0..count) without waiting, and nothing
  // while the advert is off its screen (stopped by Ctrl-Z, or not yet
  // back); returns how many went, or -1 when the terminal is gone (EIO,
  // hung up).
  long WriteSome(const char* bytes, size_t count);
  // Waits at most `timeoutMs` for the terminal to have room for more;
  // false when it had none, or a signal came.
  bool WaitForRoom(int timeoutMs);
  // Writes all of bytes[0..count), waiting for the terminal as entering
  // and leaving do (giving way to a stop signal); nothing while the
  // advert is off its screen.
  void WriteWhole(const char* bytes, size_t count);
  // Waits at most `timeoutMs` for something to read; false if nothing
  // came, or a signal did.
  bool WaitForInput(int timeoutMs);
  // Reads what is waiting, without waiting; -1 when the terminal is gone.
  long ReadSome(uint8_t* bytes, size_t capacity);

  // True once after SIGWINCH, and after coming back from a stop (SIGCONT):
  // then the terminal has been entered again and wants a whole picture.
  bool TakeResized();
  bool TakeResumed();

  // Whether a question about the cursor has gone unanswered: every way
  // out waits a moment for its answer, so that it does not reach the
  // shell. Called by the run as it asks and is answered.
  void AnswerDue(bool due);
};
