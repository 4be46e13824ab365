#include "frontends/telnet/telnet_link.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "display/emulated/code_page_437.h"
#include "frontends/cells/terminal_questions.h"
#include "frontends/live/signals.h"

namespace {

constexpr int kFromCaller = 0;
constexpr int kToCaller = 1;
// A picture goes out in pieces of this many bytes, each made ready for
// the connection (IAC doubled) only when the one before has gone: what
// waits is never more than one piece, twice this at worst.
constexpr size_t kPiece = 4096;
// While this much waits for a caller who does not take it, nothing more
// is read from it: its negotiation would only pile up answers.
constexpr size_t kMostWaiting = 65536;
// The most the kernel keeps for the caller (it doubles what it is told):
// room for a quarter second of the fastest caller's pictures, and little
// enough that a slow caller's queue never holds minutes of them.
constexpr int kSendBuffer = 32768;
// Ctrl-C, which the caller's Interrupt Process stands for.
constexpr char kInterruptKey = '\x03';
// The network virtual terminal's screen, for a caller that tells no size.
constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 24;

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<long>(0, left.count()));
}

}  // namespace

Outcome TelnetLink::Open() {
  for (int fd : {kFromCaller, kToCaller}) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
      return ErrnoFailure("the caller's connection is not on standard input and output");
    }
  }
  // Each piece goes the moment it is written. Held back for the caller's
  // acknowledgement of the last (Nagle's algorithm), a picture of several
  // pieces waits for the caller's delayed acknowledgement every time, 40
  // ms and more, and shows at a third of the retrace's pace or less
  // (bench/measure-telnet --colours direct). A connection that is no TCP
  // socket has nothing to hold back: failing there is as good.
  const int on = 1;
  setsockopt(kToCaller, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // Bounded, or the kernel lets it grow to megabytes for a slow caller.
  setsockopt(kToCaller, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
  lastTaken_ = Clock::now();
  return Done{};
}

bool TelnetLink::Negotiate() {
  session_.Open(Clock::now(), waiting_);
  while (!session_.Settled(Clock::now())) {
    if (!Flush()) {
      return false;
    }
    pollfd p{kFromCaller, POLLIN, 0};
    poll(&p, 1, 20);
    if ((p.revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !Receive()) {
      return false;
    }
  }
  return Flush();
}

void TelnetLink::Enter() {
  entered_ = true;
  WriteWhole(kEnterScreen, sizeof kEnterScreen - 1);
}

void TelnetLink::Gone(CallerEnd why) {
  if (end_ == CallerEnd::kStayed) {
    end_ = why;
  }
  waiting_.clear();
  waitingFrom_ = 0;
}

bool TelnetLink::Flush() {
  if (end_ != CallerEnd::kStayed) {
    return false;
  }
  const Clock::time_point now = Clock::now();
  if (Stalled(now)) {
    return false;
  }
  while (waitingFrom_ < waiting_.size()) {
    const ssize_t n =
        write(kToCaller, waiting_.data() + waitingFrom_, waiting_.size() - waitingFrom_);
    if (n > 0) {
      waitingFrom_ += static_cast<size_t>(n);
      written_ += static_cast<uint64_t>(n);
      if (!queueKnown_) {
        lastTaken_ = now;
      }
      continue;
    }
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return true;
    }
    Gone(CallerEnd::kHungUp);
    return false;
  }
  waiting_.clear();
  waitingFrom_ = 0;
  return true;
}

void TelnetLink::NoteTaken(Clock::time_point now) {
  if (queueKnown_ && had_ == static_cast<int64_t>(written_)) {
    return;  // the caller has had all that was written: nothing to ask the kernel
  }
  int queued = 0;
  if (!queueKnown_ || ioctl(kToCaller, SIOCOUTQ, &queued) != 0 || queued < 0) {
    queueKnown_ = false;
    queued_ = 0;
    return;
  }
  queued_ = static_cast<size_t>(queued);
  // A local socket counts its queue with the kernel's bookkeeping on top:
  // more than was written, so never taken for more than was had.
  const int64_t had = static_cast<int64_t>(written_) - queued;
  if (had > had_) {
    had_ = had;
    lastTaken_ = now;
  }
}

bool TelnetLink::Stalled(Clock::time_point now) {
  NoteTaken(now);
  if (waitingFrom_ == waiting_.size() && queued_ == 0) {
    lastTaken_ = now;  // nothing waits for the caller: it is keeping up
    return false;
  }
  if (now - lastTaken_ > kCallerStallLimit) {
    Gone(CallerEnd::kStalled);
    return true;
  }
  return false;
}

bool TelnetLink::Receive() {
  if (end_ != CallerEnd::kStayed) {
    return false;
  }
  if (waiting_.size() - waitingFrom_ > kMostWaiting) {
    return !Stalled(Clock::now());
  }
  char bytes[1024];
  const ssize_t n = read(kFromCaller, bytes, sizeof bytes);
  if (n == 0) {
    Gone(CallerEnd::kHungUp);
    return false;
  }
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
      return true;
    }
    Gone(CallerEnd::kHungUp);
    return false;
  }
  received_.Clear();
  session_.Receive(std::string_view(bytes, static_cast<size_t>(n)), received_);
  waiting_ += received_.replies;
  keys_ += received_.data;
  if (received_.interrupted) {
    keys_ += kInterruptKey;
  }
  resized_ = resized_ || received_.windowChanged;
  return Flush();
}

Result<size_t> TelnetLink::WriteSome(const char* bytes, size_t count) {
  if (!Flush()) {
    return TerminalGone();
  }
  if (waitingFrom_ < waiting_.size()) {
    return size_t{0};
  }
  const size_t piece = std::min(count, kPiece);
  session_.Send(std::string_view(bytes, piece), waiting_);
  if (!Flush()) {
    return TerminalGone();
  }
  return piece;
}

bool TelnetLink::WaitForRoom(int timeoutMs) {
  if (!Flush()) {
    return false;
  }
  if (waitingFrom_ < waiting_.size()) {
    pollfd p{kToCaller, POLLOUT, 0};
    poll(&p, 1, timeoutMs);
    if (!Flush()) {
      return false;
    }
  }
  return waitingFrom_ == waiting_.size();
}

void TelnetLink::WriteWhole(const char* bytes, size_t count) {
  if (end_ != CallerEnd::kStayed) {
    return;
  }
  session_.Send(std::string_view(bytes, count), waiting_);
  // However long the caller takes, as long as it takes something now and
  // then: Flush counts the time since it last did.
  while (Flush() && waitingFrom_ < waiting_.size()) {
    pollfd p{kToCaller, POLLOUT, 0};
    poll(&p, 1, 100);
  }
}

bool TelnetLink::WaitForInput(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (!keys_.empty() || end_ != CallerEnd::kStayed) {
      return true;
    }
    const bool sending = waitingFrom_ < waiting_.size();
    pollfd p[2] = {{kFromCaller, POLLIN, 0}, {kToCaller, POLLOUT, 0}};
    const int ready = poll(p, sending ? 2 : 1, MillisecondsUntil(deadline));
    if (ready <= 0) {
      return false;  // the time is up, or a signal came
    }
    if ((p[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      // Only the protocol's own bytes, perhaps: then wait on.
      Receive();
    } else if (sending) {
      Flush();
    }
  }
}

Result<size_t> TelnetLink::ReadSome(uint8_t* bytes, size_t capacity) {
  // The run reads every retrace, whether or not a picture goes: a caller
  // who stopped taking the last is found out here too.
  Flush();
  if (keys_.empty()) {
    Receive();  // a read that finds nothing costs no more than asking first
  }
  if (keys_.empty()) {
    if (end_ != CallerEnd::kStayed) {
      return TerminalGone();
    }
    return size_t{0};
  }
  const size_t n = keys_.copy(reinterpret_cast<char*>(bytes), capacity);
  keys_.erase(0, n);
  return n;
}

void TelnetLink::Size(int& columns, int& rows) {
  const WindowSize window = session_.Window();
  columns = window.columns > 0 ? window.columns : kDefaultColumns;
  rows = window.rows > 0 ? window.rows : kDefaultRows;
}

void TelnetLink::CellPixels(int& width, int& height) {
  width = height = 0;  // the caller's terminal is asked
}

bool TelnetLink::TakeResized() {
  const bool was = resized_;
  resized_ = false;
  return was;
}

bool TelnetLink::Carried(LinkCarriage& carriage) {
  NoteTaken(Clock::now());
  if (!queueKnown_) {
    return false;
  }
  carriage.given = written_ + (waiting_.size() - waitingFrom_);
  carriage.had = static_cast<uint64_t>(std::max<int64_t>(had_, 0));
  return true;
}

std::chrono::microseconds TelnetLink::RoundTrip() {
  tcp_info info{};
  socklen_t length = sizeof info;
  if (getsockopt(kToCaller, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) {
    return {};
  }
  return std::chrono::microseconds(info.tcpi_rtt);
}

void TelnetLink::Leave() {
  if (!entered_) {
    return;
  }
  entered_ = false;
  const std::string back = paletteBack_ + kLeaveScreen;
  WriteWhole(back.data(), back.size());
}

void TelnetLink::ClosingLines(const uint8_t* bytes, size_t count) {
  BeginClosingLines();
  const std::string text = charset_ == CallerCharset::kCodePage437
                               ? std::string(reinterpret_cast<const char*>(bytes), count)
                               : CodePage437ToUtf8(bytes, count);
  WriteWhole(text.data(), text.size());
}

void TelnetLink::Close() {
  if (Flush()) {
    shutdown(kToCaller, SHUT_WR);
    const auto until = Clock::now() + kFarewellLimit;
    for (int left; (left = MillisecondsUntil(until)) > 0;) {
      pollfd p{kFromCaller, POLLIN, 0};
      char dropped[1024];
      if (poll(&p, 1, left) <= 0 || read(kFromCaller, dropped, sizeof dropped) <= 0) {
        break;
      }
    }
  } else if (end_ == CallerEnd::kStalled) {
    // Reset, not closed: a close would leave the kernel what the caller
    // never took (megabytes, where its terminal does not pace the
    // pictures), to offer it for as long as the caller's end stays.
    const linger now{1, 0};
    setsockopt(kToCaller, SOL_SOCKET, SO_LINGER, &now, sizeof now);
  }
  close(kFromCaller);
  close(kToCaller);
}
