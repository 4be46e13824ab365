// Arbitrary bytes from a caller, in arbitrary pieces: the session never
// crashes, what it gives does not depend on the pieces, it never gives more
// than it was given, and what it sends arrives whole.
//
// The input: one byte of choices, then pieces, each a byte of length and
// that many bytes of what the caller sends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frontends/telnet/caller_charset.h"
#include "frontends/telnet/telnet_codes.h"
#include "frontends/telnet/telnet_session.h"

namespace {

constexpr TelnetSession::Clock::time_point kConnected{};

// The one question the session may ask beyond answering what it received.
constexpr size_t kAskTerminalTypeLength = 6;

void Require(bool holds) {
  if (!holds) {
    __builtin_trap();
  }
}

struct Outcome {
  std::string data, replies;
  WindowSize window;
  std::string terminalType;
  bool interrupted, settled, sendsBinary, receivesBinary, binaryRefused;
  bool operator==(const Outcome&) const = default;
};

Outcome Run(TelnetSession& session, bool openFirst, const std::string_view* pieces, size_t count) {
  TelnetReceived received;
  std::string opening;
  if (openFirst) {
    session.Open(kConnected, opening);
  }
  for (size_t i = 0; i < count; ++i) {
    session.Receive(pieces[i], received);
  }
  if (!openFirst) {
    session.Open(kConnected, opening);
  }
  return {received.data,          received.replies,
          session.Window(),       std::string(session.TerminalType()),
          received.interrupted,   session.Settled(kConnected),
          session.SendsBinary(),  session.ReceivesBinary(),
          session.BinaryRefused()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size == 0) {
    return 0;
  }
  const bool openFirst = bytes[0] & 1;
  std::string whole;
  std::string_view pieces[256];
  size_t count = 0;
  const std::string_view rest(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  for (size_t at = 0; at < rest.size() && count < std::size(pieces);) {
    const size_t length = static_cast<uint8_t>(rest[at++]);
    pieces[count++] = rest.substr(at, length);
    at += length;
  }
  for (size_t i = 0; i < count; ++i) {
    whole += pieces[i];
  }

  TelnetSession inPieces;
  const Outcome given = Run(inPieces, openFirst, pieces, count);
  TelnetSession inOne;
  const std::string_view all(whole);
  Require(Run(inOne, openFirst, &all, 1) == given);

  Require(given.data.size() <= whole.size());
  Require(given.replies.size() <= whole.size() + kAskTerminalTypeLength);
  Require(given.window.columns >= 0 && given.window.columns <= kLargestColumns);
  Require(given.window.rows >= 0 && given.window.rows <= kLargestRows);
  Require(given.terminalType.size() <= kLongestTerminalType);
  Require(inPieces.Settled(kConnected + kSettleLimit));
  for (const Utf8Answer answer : {Utf8Answer::kNone, Utf8Answer::kDecodes, Utf8Answer::kRefuses}) {
    ChooseCallerCharset(given.terminalType, given.binaryRefused, answer);
  }

  // What the caller sent, sent back: a session receiving in binary gets it
  // whole when sent in binary.
  std::string sent;
  inPieces.Send(whole, sent);
  if (inPieces.SendsBinary()) {
    TelnetSession receiver;
    TelnetReceived received;
    const char willBinary[] = {char(telnet::kIac), char(telnet::kWill), char(telnet::kBinary)};
    receiver.Receive({willBinary, sizeof willBinary}, received);
    received.Clear();
    receiver.Receive(sent, received);
    Require(received.data == whole);
  }
  return 0;
}
