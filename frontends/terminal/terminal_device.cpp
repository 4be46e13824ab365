#include "frontends/terminal/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "frontends/cells/terminal_questions.h"
#include "frontends/live/live_run.h"
#include "frontends/live/signals.h"
#include "frontends/process/signal_actions.h"

namespace {

// Ends a sequence cut short, which would otherwise swallow what follows.
constexpr char kCancelSequence[] = "\x18";

// The terminal as it was, for the handlers: plain data, set before any
// handler can run. Its settings belong to standard input; what entering,
// leaving and the questions send goes to standard output as it blocks, so
// that none of it is lost to a full terminal. A picture's write alone is
// made non-blocking, for its own duration (outputFlags are the flags
// standard output had, and has again after it).
struct SavedTerminal {
  termios settings;
  int outputFlags;
  volatile sig_atomic_t entered;
  // The advert's screen is up, until leaving has sent what takes it down.
  volatile sig_atomic_t screenUp;
  volatile sig_atomic_t raw;  // the settings are changed, until put back
  volatile sig_atomic_t paletteMode;
  // A question about the cursor has gone whose answer has not come.
  volatile sig_atomic_t answerDue;
};
SavedTerminal saved{{}, 0, 0, 0, 0, 0, 0};

// How long the way out waits for an answer still due.
constexpr int kLastAnswerWaitMs = 300;

// An answer still on its way would come after the advert has gone, to
// the shell, and in the terminal's own settings be shown and taken as
// typed: it is waited for and read while the settings are still the
// advert's. What else comes meanwhile goes with it, as leaving drops
// what was typed for the advert anyway. True when it did not come.
// Async-signal-safe: poll and read.
bool TakeLastAnswer() {
  if (saved.answerDue == 0) {
    return false;
  }
  saved.answerDue = 0;
  int left = kLastAnswerWaitMs;
  for (; left > 0; left -= 10) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) {
      continue;
    }
    char buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      return false;  // hung up: nothing will answer
    }
    // A cursor report ends in R, after ESC [ row ; column.
    if (std::memchr(buffer, 'R', static_cast<size_t>(n)) != nullptr) {
      return false;
    }
  }
  return true;
}

// What the terminal has not taken yet (a stalled terminal: pictures, and
// the questions after them that it would answer once the advert has gone,
// to the shell) is thrown away, as far as the kernel still holds it; a
// pty keeps its reader's last few kilobytes out of reach. What went may
// end inside a sequence: CAN ends it. Async-signal-safe.
void DropUntaken() {
  tcflush(STDOUT_FILENO, TCOFLUSH);
  ssize_t ignored = write(STDOUT_FILENO, kCancelSequence, sizeof kCancelSequence - 1);
  (void)ignored;
}

// The palette as it was, as the bytes that set it back; prepared before
// the palette first changes, so that a handler only writes it.
char paletteBack[kLongestPaletteBack];
size_t paletteBackSize = 0;

volatile sig_atomic_t resized = 0;
volatile sig_atomic_t resumed = 0;

// Waits for the terminal as long as it takes, but gives way to a stop
// signal (frontends/live/signals.h).
void Send(const char* bytes, size_t count) {
  WriteWaiting(STDOUT_FILENO, reinterpret_cast<const uint8_t*>(bytes), count);
}

void SendPaletteBack(bool waiting) {
  if (waiting) {
    Send(paletteBack, paletteBackSize);
  } else {
    ssize_t ignored = write(STDOUT_FILENO, paletteBack, paletteBackSize);
    (void)ignored;
  }
}

// The settings back, at once and whatever the terminal still has to show:
// output waiting to drain would hold a handler on a terminal that has
// stopped reading. Input not read by now was keys for the advert, which
// must not reach the shell. Async-signal-safe.
void RestoreSettings() {
  fcntl(STDOUT_FILENO, F_SETFL, saved.outputFlags);
  if (saved.raw != 0) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved.settings);
    tcflush(STDIN_FILENO, TCIFLUSH);
    saved.raw = 0;
  }
}

// Async-signal-safe: only fcntl, poll, write, tcsetattr and tcflush.
void RestoreTerminal() {
  if (saved.entered == 0) {
    return;
  }
  saved.entered = 0;
  // A signal may have come in the middle of a picture's write.
  fcntl(STDOUT_FILENO, F_SETFL, saved.outputFlags);
  if (TakeLastAnswer()) {
    DropUntaken();
  }
  if (saved.paletteMode != 0) {
    SendPaletteBack(true);
  }
  Send(kLeaveScreen, sizeof kLeaveScreen - 1);
  saved.screenUp = 0;
  RestoreSettings();
}

// A stop signal ends the program while the terminal takes nothing: what
// it has not taken is dropped, the screen is put back where the terminal
// has room for it now, the settings always.
void RestoreBeforeStop() {
  // The screen, not `entered`: leaving, which clears that first, may be
  // what waits.
  if (saved.screenUp != 0) {
    saved.entered = 0;
    saved.screenUp = 0;
    fcntl(STDOUT_FILENO, F_SETFL, saved.outputFlags | O_NONBLOCK);
    DropUntaken();
    if (saved.paletteMode != 0) {
      SendPaletteBack(false);
    }
    // CAN first: what went of the palette may end inside a sequence.
    ssize_t ignored = write(STDOUT_FILENO, kCancelSequence, sizeof kCancelSequence - 1);
    ignored = write(STDOUT_FILENO, kLeaveScreen, sizeof kLeaveScreen - 1);
    (void)ignored;
  }
  RestoreSettings();
}

// A fault, or a signal sent to end the program: the terminal back first,
// as far as it takes it within a stop signal's patience.
void OnEndingSignal(int number) {
  const int savedErrno = errno;
  EndingSignalCame(number);
  RestoreTerminal();
  ActAsByDefault(number);
  errno = savedErrno;
}

void OnResize(int) {
  resized = 1;
}

void EnterRaw() {
  termios raw = saved.settings;
  // No echo, no line editing, no flow control, CR as CR; the stop keys
  // still signal, as they do for the window's terminal.
  raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | IEXTEN));
  raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
  // Ctrl-\ is a key like any other, as it is in the window and on the PC,
  // rather than SIGQUIT's core dump.
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  // Ctrl-C and Ctrl-Z are the advert's to handle: flushed by the line
  // discipline, an answer on its way would be lost and waited for in vain,
  // and a picture on its way cut inside a sequence.
  raw.c_lflag |= NOFLSH;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // At once, and nothing the terminal sent thrown away: an answer may be
  // on its way.
  saved.raw = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

void OnStop(int) {
  const int savedErrno = errno;
  const bool wasEntered = saved.entered != 0;
  RestoreTerminal();
  ActAsByDefault(SIGTSTP);  // stopped here until SIGCONT
  InstallHandler(SIGTSTP, OnStop, SA_RESTART);
  if (wasEntered) {
    resumed = 1;
  }
  errno = savedErrno;
}

}  // namespace

Outcome TerminalDevice::Open() {
  if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1) {
    return WorldFailure("standard input and output are not both a terminal");
  }
  // The descriptors as they are: opening the terminal again by its name
  // fails where it belongs to another user (after su, in a container).
  saved.outputFlags = fcntl(STDOUT_FILENO, F_GETFL);
  if (saved.outputFlags < 0 || tcgetattr(STDIN_FILENO, &saved.settings) != 0) {
    return ErrnoFailure("cannot use the terminal");
  }
  InstallEndingHandler(OnEndingSignal, SA_RESETHAND);
  InstallHandler(SIGWINCH, OnResize, SA_RESTART);
  InstallHandler(SIGTSTP, OnStop, SA_RESTART);
  BeforeStopEnds(RestoreBeforeStop);
  return Done{};
}

void TerminalDevice::Enter() {
  EnterRaw();
  // Entered from here on: a stop signal while the terminal takes nothing
  // must find the raw settings to undo.
  saved.entered = 1;
  saved.screenUp = 1;
  Send(kEnterScreen, sizeof kEnterScreen - 1);
}

void TerminalDevice::Leave() {
  SignalsHeld held({SIGTSTP});
  RestoreTerminal();
}

void TerminalDevice::PaletteWillChange(const std::string& back) {
  paletteBackSize = back.copy(paletteBack, sizeof paletteBack);
  saved.paletteMode = 1;
}

void TerminalDevice::CellPixels(int& width, int& height) {
  // The pty's size in pixels, where the terminal sets it, over its size
  // in cells.
  winsize size{};
  width = height = 0;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 &&
      size.ws_xpixel >= size.ws_col && size.ws_ypixel >= size.ws_row) {
    width = size.ws_xpixel / size.ws_col;
    height = size.ws_ypixel / size.ws_row;
  }
}

void TerminalDevice::ClosingLines(const uint8_t* bytes, size_t count) {
  WriteClosingLines(bytes, count);
}

void TerminalDevice::Size(int& columns, int& rows) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
    columns = rows = 0;
    return;
  }
  columns = size.ws_col;
  rows = size.ws_row;
}

Result<size_t> TerminalDevice::WriteSome(const char* bytes, size_t count) {
  // A picture goes only to the screen it was drawn for. Ctrl-Z between
  // the check and the write would otherwise let the rest of a picture out
  // onto the normal screen once the shell has continued the advert, and
  // move the cursor there that the closing lines come back to.
  ssize_t n = 0;
  int writeErrno = 0;
  {
    SignalsHeld held({SIGTSTP});
    if (saved.entered != 0) {
      fcntl(STDOUT_FILENO, F_SETFL, saved.outputFlags | O_NONBLOCK);
      n = write(STDOUT_FILENO, bytes, count);
      writeErrno = errno;
      fcntl(STDOUT_FILENO, F_SETFL, saved.outputFlags);
    }
  }
  if (n >= 0) {
    return static_cast<size_t>(n);
  }
  if (writeErrno == EAGAIN || writeErrno == EINTR) {
    return size_t{0};
  }
  return TerminalGone();
}

bool TerminalDevice::WaitForRoom(int timeoutMs) {
  pollfd p{STDOUT_FILENO, POLLOUT, 0};
  return poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLOUT) != 0;
}

void TerminalDevice::WriteWhole(const char* bytes, size_t count) {
  SignalsHeld held({SIGTSTP});
  if (saved.entered != 0) {
    Send(bytes, count);
  }
}

bool TerminalDevice::WaitForInput(int timeoutMs) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return poll(&p, 1, timeoutMs) > 0;
}

Result<size_t> TerminalDevice::ReadSome(uint8_t* bytes, size_t capacity) {
  // Raw mode reads at least one byte, so a read waits only when nothing
  // has come: ask first. Ctrl-Z between the asking and the read would put
  // the terminal's own settings back and take what had come, and the read,
  // once continued, would wait for a whole line nobody types: the stop
  // waits until both are done. A hang-up reads as the end of the file.
  ssize_t n = 0;
  int readErrno = 0;
  {
    SignalsHeld held({SIGTSTP});
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) {
      return size_t{0};
    }
    n = read(STDIN_FILENO, bytes, capacity);
    readErrno = errno;
  }
  if (n > 0) {
    return static_cast<size_t>(n);
  }
  if (n < 0 && (readErrno == EAGAIN || readErrno == EINTR)) {
    return size_t{0};
  }
  return TerminalGone();  // end of file too: the terminal hung up
}

bool TerminalDevice::TakeResized() {
  if (resized == 0) {
    return false;
  }
  resized = 0;
  return true;
}

bool TerminalDevice::TakeResumed() {
  if (resumed == 0) {
    return false;
  }
  resumed = 0;
  Enter();
  return true;
}

void TerminalDevice::AnswerDue(bool due) {
  saved.answerDue = due ? 1 : 0;
}
