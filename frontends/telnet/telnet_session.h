// One caller's telnet session, without the connection: the bytes the
// caller sent go in, and out come the caller's own bytes (its keys), what
// the protocol must answer, and what became known of the caller's
// terminal; the bytes for the caller go in and come out as they must be
// sent. Nothing here reads, writes or waits.
//
// The server offers what a character-mode session needs: it echoes (so the
// caller's client does not, and this server echoes nothing), go-ahead is
// suppressed both ways, binary both ways where the caller agrees, and the
// caller is asked for its window size (NAWS, RFC 1073) and its terminal
// type (RFC 1091).
//
// Whatever the caller sends, the session's memory stays the same size, and
// what it answers is never more than what was received (beyond the one
// question of the terminal type): an answer goes out only when an option's
// state changes, or once to refuse an option.

#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frontends/telnet/option_negotiation.h"

// 0 in either is unknown (the caller said so, or has not said).
struct WindowSize {
  int columns = 0;
  int rows = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// What the caller says beyond these is clamped to them: no terminal is
// larger, and what is drawn for the caller grows with it.
constexpr int kLargestColumns = 1024;
constexpr int kLargestRows = 512;

// The longest terminal type kept (RFC 1091's own limit), and the longest
// subnegotiation read at all: a longer one is skipped to its end unread.
constexpr size_t kLongestTerminalType = 40;
constexpr size_t kLongestSubnegotiation = 64;

// How long the opening's answers are waited for at most before the session
// counts as settled: a client answers in a few round trips, and one that
// does not speak telnet at all is not kept waiting longer than this.
constexpr std::chrono::milliseconds kSettleLimit{2000};

// What one call to Receive gave. The strings are appended to and the flags
// only set, so the caller clears it (Clear) when it has used it.
struct TelnetReceived {
  std::string data;                // the caller's own bytes: its keys
  std::string replies;             // to send to the caller, before anything sent later
  bool windowChanged = false;      // Window() is new
  bool terminalTypeKnown = false;  // TerminalType() is new
  bool interrupted = false;        // the caller's client sent Interrupt or Break

  void Clear() { *this = TelnetReceived{}; }
};

class TelnetSession {
 public:
  using Clock = std::chrono::steady_clock;

  // The server's opening offer, to send as soon as the caller connects;
  // `now` starts the settle limit.
  void Open(Clock::time_point now, std::string& out);

  // The caller's bytes, in any pieces: a command split across two calls is
  // taken as if it had come in one.
  void Receive(std::string_view bytes, TelnetReceived& received);

  // Whether every answer to the opening has come (and, where the caller
  // agreed to tell them, its window size and terminal type), or the settle
  // limit has passed since Open: then the caller's terminal can be asked
  // its own questions.
  bool Settled(Clock::time_point now) const;

  // Data for the caller, as it must be sent.
  void Send(std::string_view data, std::string& out) const;

  WindowSize Window() const { return window_; }
  // Empty until the caller has told it.
  std::string_view TerminalType() const { return {terminalType_.data(), terminalTypeLength_}; }
  // Binary from this server to the caller, and from the caller.
  bool SendsBinary() const;
  bool ReceivesBinary() const;
  // The caller was offered binary for what it is sent, and said no.
  bool BinaryRefused() const;
  bool Echoes() const;
  bool SuppressesGoAhead() const;  // both ways

 private:
  enum class Parse : uint8_t {
    kData,
    kCommand,     // after IAC
    kOption,      // after IAC and a verb (WILL, WONT, DO, DONT)
    kSub,         // inside IAC SB ... IAC SE
    kSubCommand,  // after IAC inside it
  };

  void Command(uint8_t byte, TelnetReceived& received);
  void Negotiate(uint8_t verb, uint8_t option, TelnetReceived& received);
  void DataByte(uint8_t byte, TelnetReceived& received);
  void SubByte(uint8_t byte);
  void EndSubnegotiation(TelnetReceived& received);
  void WindowSizeSaid(TelnetReceived& received);
  void TerminalTypeSaid(TelnetReceived& received);
  void AskTerminalType(std::string& out);

  // Every option's two sides, the ones this server refuses too: each is
  // refused once.
  std::array<OptionSide, 256> us_{};
  std::array<OptionSide, 256> him_{};

  Parse parse_ = Parse::kData;
  uint8_t verb_ = 0;
  // A CR came outside binary mode: a NUL or LF after it is part of it.
  bool afterCarriageReturn_ = false;
  std::array<uint8_t, kLongestSubnegotiation> sub_{};  // the option, then its bytes
  size_t subLength_ = 0;
  bool subTooLong_ = false;

  Clock::time_point opened_{};
  bool open_ = false;
  bool terminalTypeAsked_ = false;
  bool terminalTypeAnswered_ = false;
  bool windowAnswered_ = false;
  WindowSize window_;
  std::array<char, kLongestTerminalType> terminalType_{};
  size_t terminalTypeLength_ = 0;
};
