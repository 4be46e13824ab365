// A caller's terminal at the far end of a telnet connection, as a link for
// the run in cells (frontends/cells/terminal_link.h): the connection on
// standard input and output, as inetd and systemd's socket activation
// give it, spoken to through the caller's session (telnet_session.h).
//
// The caller can hold nothing up for long and fill nothing: what waits to
// go is at most a slice of a picture and the protocol's answers, and what
// the caller sends is read only as fast as it is used. A caller who takes
// nothing for kCallerStallLimit while something waits to go is gone, as is
// one who hangs up; then every write goes nowhere at once.
//
// What the caller took is what its end of the connection has had (the
// socket's output queue tells what it has not), not what the kernel took
// from the advert: for a caller who reads nothing, the kernel lets a
// connection's buffer grow to megabytes, which at the pictures' pace takes
// minutes to fill. The run is told it too (Carried), and sends no more
// while a quarter second's bytes wait there; the connection's send buffer
// is bounded besides, so that what goes around the pictures (the closing
// lines, the protocol's answers) never waits behind more than that.

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frontends/cells/terminal_link.h"
#include "frontends/telnet/caller_charset.h"
#include "frontends/telnet/telnet_session.h"

// How long a caller may take nothing while the advert waits to send.
constexpr std::chrono::seconds kCallerStallLimit{20};
// After the closing lines, how long what the caller still sends is read
// (and dropped) before the connection is closed: a connection closed with
// bytes unread is reset, and the reset may throw away the closing lines
// before the caller's client has shown them.
constexpr std::chrono::seconds kFarewellLimit{2};

// How a caller's session ended, for its line in the log.
enum class CallerEnd { kStayed, kHungUp, kStalled };

class TelnetLink final : public TerminalLink {
 public:
  // The connection on descriptors 0 (the caller's bytes) and 1 (to the
  // caller), often the same socket; a failure saying why where they
  // cannot be used.
  Outcome Open();
  // The opening negotiation, until it has settled (at most kSettleLimit);
  // keys typed meanwhile are kept for the run. False when the caller went.
  bool Negotiate();
  const TelnetSession& Session() const { return session_; }
  // What the closing lines are written in.
  void UseCharset(CallerCharset charset) { charset_ = charset; }
  // The alternate screen, the cursor hidden.
  void Enter();
  // After the run: the connection closed in good order, whatever the
  // caller does (kFarewellLimit); reset where the caller stalled.
  void Close();
  CallerEnd End() const { return end_; }

  // The link's part (terminal_link.h). The terminal's size is what the
  // caller told (NAWS), or 80 x 24 where it told none, and a new one told
  // is a resize, so that nothing is drawn off the caller's screen. Leaving
  // waits for no answer: the connection closes right after it.
  Result<size_t> WriteSome(const char* bytes, size_t count) override;
  bool WaitForRoom(int timeoutMs) override;
  void WriteWhole(const char* bytes, size_t count) override;
  bool WaitForInput(int timeoutMs) override;
  Result<size_t> ReadSome(uint8_t* bytes, size_t capacity) override;
  void Size(int& columns, int& rows) override;
  void CellPixels(int& width, int& height) override;
  bool TakeResized() override;
  bool Carried(LinkCarriage& carriage) override;
  std::chrono::microseconds RoundTrip() override;
  bool TakeResumed() override { return false; }
  void AnswerDue(bool) override {}
  void PaletteWillChange(const std::string& back) override { paletteBack_ = back; }
  void Leave() override;
  void ClosingLines(const uint8_t* bytes, size_t count) override;

 private:
  using Clock = std::chrono::steady_clock;

  // Sends what waits, as much as the connection takes now; false once the
  // caller is gone.
  bool Flush();
  // Whether the caller has taken nothing for too long with bytes waiting,
  // here or in the connection's queue.
  bool Stalled(Clock::time_point now);
  // Looks at the connection's queue: what waits there, and whether the
  // caller's end has had more of what was written.
  void NoteTaken(Clock::time_point now);
  // Reads one piece of what the caller sent into the session; false once
  // the caller is gone.
  bool Receive();
  void Gone(CallerEnd why);

  TelnetSession session_;
  TelnetReceived received_;
  CallerCharset charset_ = CallerCharset::kUtf8;
  std::string waiting_;  // for the caller, from waitingFrom_ on
  size_t waitingFrom_ = 0;
  std::string keys_;  // the caller's own bytes not yet read by the run
  Clock::time_point lastTaken_{};
  uint64_t written_ = 0;  // to the connection, all told
  int64_t had_ = 0;       // ... of it, the most the caller's end has had
  size_t queued_ = 0;     // written, not yet had by the caller's end
  // False where standard output is no socket: then a write taken counts
  // as taken by the caller.
  bool queueKnown_ = true;
  std::string paletteBack_;
  bool resized_ = false;
  bool entered_ = false;
  CallerEnd end_ = CallerEnd::kStayed;
};
