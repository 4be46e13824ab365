/*
 * Drives a TelnetSession with the bytes a client would send and checks the data, replies, window
 * size, terminal type and modes that result. The helpers spell telnet commands as bytes, and
 * Session wraps a TelnetSession that has been opened, so a test feeds bytes and then reads the
 * received record and the session's getters. That record builds up across feeds, so tests that
 * care about one part clear it first. Many inputs are fed again in pieces, because a TCP stream
 * may be cut anywhere. Time is passed in as an argument, so the settling limit needs no waiting.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "frontends/telnet/telnet_codes.h"
#include "frontends/telnet/telnet_session.h"

using namespace std::string_literals;
using namespace std::chrono_literals;

namespace {

using Clock = TelnetSession::Clock;
// The clock's epoch serves as the moment of connecting; only the distance from it matters to the
// tests.
const Clock::time_point kConnected{};

// The commands as bytes, to write the cases as a client sends them.
std::string Command(uint8_t verb, uint8_t option) {
  // Built from a list of three characters, so an option of 0 stays in the string as a byte instead
  // of ending it.
  return {char(telnet::kIac), char(verb), char(option)};
}
std::string Will(uint8_t option) {
  return Command(telnet::kWill, option);
}
std::string Wont(uint8_t option) {
  return Command(telnet::kWont, option);
}
std::string Do(uint8_t option) {
  return Command(telnet::kDo, option);
}
std::string Dont(uint8_t option) {
  return Command(telnet::kDont, option);
}
std::string Sub(uint8_t option, const std::string& bytes) {
  // Wraps the bytes in IAC SB and IAC SE without escaping them, so a caller must double any 255
  // itself or, on purpose, leave it single.
  return "\xff\xfa"s + char(option) + bytes + "\xff\xf0"s;
}
// The width and height as NAWS sends them, IAC doubled.
std::string WindowSizeSaid(int columns, int rows) {
  std::string bytes;
  // High byte first, two bytes for each number. 120 x 40 gives 00 78 00 28, while 255 x 255 gives
  // 00 FF FF 00 FF FF, six bytes for four.
  for (int v : {columns >> 8, columns & 0xFF, rows >> 8, rows & 0xFF}) {
    bytes += char(v);
    if (v == 0xFF) {
      bytes += char(v);
    }
  }
  return Sub(telnet::kWindowSize, bytes);
}
std::string TerminalTypeSaid(const std::string& name) {
  // The zero byte before the name is telnet's IS, which marks an answer; the s suffix keeps it
  // from ending the literal.
  return Sub(telnet::kTerminalType, "\0"s + name);
}
// The single byte 1 is telnet's SEND, the question that a TerminalTypeSaid answers. The whole is
// six bytes long.
const std::string kAskTerminalType = Sub(telnet::kTerminalType, "\x01");

// What the caller who agrees to everything sends in answer to the opening.
const std::string kAgreesToAll = Do(telnet::kEcho) + Do(telnet::kSuppressGoAhead) +
                                 Do(telnet::kBinary) + Will(telnet::kSuppressGoAhead) +
                                 Will(telnet::kBinary) + Will(telnet::kWindowSize) +
                                 Will(telnet::kTerminalType);

std::string Repeated(const std::string& s, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) {
    all += s;
  }
  return all;
}

// A session after the opening, and all it gave for what the caller sent,
// in the pieces given.
struct Session {
  TelnetSession session;
  // Data and replies are added to over several feeds, which is what lets input cut in pieces be
  // compared with input fed whole.
  TelnetReceived received;
  std::string opening;

  // Bytes given here are parsed before Open, as from a client that speaks first. Replies to them
  // land in received.replies, apart from the opening itself.
  explicit Session(const std::string& beforeOpening = "") {
    session.Receive(beforeOpening, received);
    session.Open(kConnected, opening);
  }
  // Returns the session so that feeds can be chained, even on a temporary.
  Session& Feed(const std::string& bytes) {
    session.Receive(bytes, received);
    return *this;
  }
};

// Everything the session says, to compare sessions fed in different pieces.
struct Outcome {
  std::string data, replies;
  WindowSize window;
  std::string terminalType;
  bool interrupted;
  bool settled, sendsBinary, receivesBinary, binaryRefused, echoes;
  // The defaulted comparison takes in each member, so a field added here is compared as soon as
  // OutcomeOf fills it.
  friend bool operator==(const Outcome&, const Outcome&) = default;
};
// Copies everything out, the terminal type into its own string, so the result may outlive a
// temporary Session. The order of the values must follow the members of Outcome.
Outcome OutcomeOf(const Session& s) {
  return {s.received.data,           s.received.replies,
          s.session.Window(),        std::string(s.session.TerminalType()),
          s.received.interrupted,    s.session.Settled(kConnected),
          s.session.SendsBinary(),   s.session.ReceivesBinary(),
          s.session.BinaryRefused(), s.session.Echoes()};
}

// Every way of cutting `bytes` in two, and byte by byte, gives what one
// piece gives.
void ExpectTheSameInAnyPieces(const std::string& bytes) {
  // The reference result, from one feed after the opening. The other runs must match it, but
  // whether it is right is for the calling test to check.
  const Outcome whole = OutcomeOf(Session().Feed(bytes));
  Session byteByByte;
  for (char c : bytes) {
    byteByByte.Feed(std::string(1, c));
  }
  EXPECT_EQ(OutcomeOf(byteByByte), whole) << "byte by byte";
  // Both pieces hold at least one byte, so n bytes give n - 1 cuts. Each cut feeds the whole input
  // to a new session, and the work grows with the square of the length: pass short inputs only.
  for (size_t cut = 1; cut < bytes.size(); ++cut) {
    EXPECT_EQ(OutcomeOf(Session().Feed(bytes.substr(0, cut)).Feed(bytes.substr(cut))), whole)
        << "cut after byte " << cut;
  }
}

}  // namespace

// Whatever a caller sends, the session holds nothing beyond itself: no
// member of it owns memory elsewhere.
static_assert(std::is_trivially_copyable_v<TelnetSession>);

TEST(TelnetSession, TheOpeningOffersACharacterModeSessionAndAsksTheWindowAndTerminal) {
  // With nothing fed, this is what the server says unasked: three offers of its own and four
  // requests, 21 bytes in this order.
  const Session s;
  EXPECT_EQ(s.opening, Will(telnet::kEcho) + Will(telnet::kSuppressGoAhead) +
                           Will(telnet::kBinary) + Do(telnet::kSuppressGoAhead) +
                           Do(telnet::kBinary) + Do(telnet::kWindowSize) +
                           Do(telnet::kTerminalType));
}

TEST(TelnetSession, NegotiationAsClientsDoIt) {
  struct Case {
    const char* name;
    // These bytes go through the Session constructor, so the session sees them before it has asked
    // for anything.
    std::string beforeOpening;  // what the client sent before it read the opening
    std::string answer;         // its answer to the opening
    // An offer made before the opening is answered here: an early WILL for the window size gets a
    // DO. The same offer after the opening gets no reply, because the opening's DO already asked
    // for it and the WILL counts as its answer.
    std::string replies;        // what the server sent after the opening
    WindowSize window;
    std::string terminalType;
    // The two directions are agreed apart: the client's DO BINARY sets sendsBinary and its WILL
    // BINARY sets receivesBinary. A client that takes binary only from the server has the first
    // without the second, and this does not count as refused; refusing both does.
    bool sendsBinary, receivesBinary, binaryRefused, echoes;
  } cases[] = {
      // As inetutils' telnet 2.4 sent it, run in tmux at 100 x 30 with
      // TERM=xterm-256color: its answers and its window size at once, its
      // terminal type when asked, and then its window made 120 x 40.
      {"inetutils telnet",
       "",
       "\xff\xfd\x01\xff\xfd\x03\xff\xfd\x00\xff\xfb\x03\xff\xfb\x00\xff\xfb\x1f"
       "\xff\xfa\x1f\x00\x64\x00\x1e\xff\xf0\xff\xfb\x18"
       "\xff\xfa\x18\x00XTERM-256COLOR\xff\xf0"
       "\xff\xfa\x1f\x00\x78\x00\x28\xff\xf0"s,
       kAskTerminalType,
       {120, 40},
       "XTERM-256COLOR",
       true,
       true,
       false,
       true},
      // On the telnet port the same client offers first: encryption,
      // its terminal type, window size, speed, flow control, line mode and
      // environment, and asks for status, across the opening.
      {"inetutils telnet on the telnet port",
       "",
       "\xff\xfd\x26\xff\xfb\x26\xff\xfd\x03\xff\xfb\x18\xff\xfb\x1f\xff\xfb\x20"
       "\xff\xfb\x21\xff\xfb\x22\xff\xfb\x27\xff\xfd\x05\xff\xfd\x01\xff\xfd\x00"
       "\xff\xfb\x03\xff\xfb\x00\xff\xfa\x1f\x00\x5a\x00\x1c\xff\xf0\xff\xfa\x18"
       "\x00\x58\x54\x45\x52\x4d\xff\xf0"s,
       "\xff\xfc\x26\xff\xfe\x26\xff\xfa\x18\x01\xff\xf0\xff\xfe\x20\xff\xfe\x21"
       "\xff\xfe\x22\xff\xfe\x27\xff\xfc\x05"s,
       {90, 28},
       "XTERM",
       true,
       true,
       false,
       true},
      // ... and as it went when the opening was held back a second.
      {"inetutils telnet on the telnet port, the opening late",
       "\xff\xfd\x26\xff\xfb\x26\xff\xfd\x03\xff\xfb\x18\xff\xfb\x1f\xff\xfb\x20"
       "\xff\xfb\x21\xff\xfb\x22\xff\xfb\x27\xff\xfd\x05\xff\xfa\x18\x00\x58\x54"
       "\x45\x52\x4d\xff\xf0\xff\xfa\x1f\x00\x5a\x00\x1c\xff\xf0"s,
       "\xff\xfd\x01\xff\xfd\x00\xff\xfb\x03\xff\xfb\x00"s,
       "\xff\xfc\x26\xff\xfe\x26\xff\xfb\x03\xff\xfd\x18\xff\xfa\x18\x01\xff\xf0"
       "\xff\xfd\x1f\xff\xfe\x20\xff\xfe\x21\xff\xfe\x22\xff\xfe\x27\xff\xfc\x05"s,
       {90, 28},
       "XTERM",
       true,
       true,
       false,
       true},
      {"a client that refuses everything",
       "",
       Dont(telnet::kEcho) + Dont(telnet::kSuppressGoAhead) + Dont(telnet::kBinary) +
           Wont(telnet::kSuppressGoAhead) + Wont(telnet::kBinary) + Wont(telnet::kWindowSize) +
           Wont(telnet::kTerminalType),
       "",
       {0, 0},
       "",
       false,
       false,
       true,
       false},
      {"a client that tells its window before it is asked",
       Will(telnet::kWindowSize) + WindowSizeSaid(80, 25),
       kAgreesToAll + TerminalTypeSaid("ANSI"),
       Do(telnet::kWindowSize) + kAskTerminalType,
       {80, 25},
       "ANSI",
       true,
       true,
       false,
       true},
      {"a client that offers its window as the opening crosses it",
       "",
       Will(telnet::kWindowSize) + WindowSizeSaid(132, 43) + kAgreesToAll +
           TerminalTypeSaid("VT100"),
       kAskTerminalType,
       {132, 43},
       "VT100",
       true,
       true,
       false,
       true},
      {"a client that offers its terminal type first",
       Will(telnet::kTerminalType),
       kAgreesToAll + TerminalTypeSaid("PCANSI") + WindowSizeSaid(80, 24),
       Do(telnet::kTerminalType) + kAskTerminalType,
       {80, 24},
       "PCANSI",
       true,
       true,
       false,
       true},
      {"a client that takes binary only from the server",
       "",
       Do(telnet::kEcho) + Do(telnet::kSuppressGoAhead) + Do(telnet::kBinary) +
           Will(telnet::kSuppressGoAhead) + Wont(telnet::kBinary) + Wont(telnet::kWindowSize) +
           Wont(telnet::kTerminalType),
       "",
       {0, 0},
       "",
       true,
       false,
       false,
       true},
      {"a client that wants to echo itself and to be sent its window",
       "",
       kAgreesToAll + Will(telnet::kEcho) + Do(telnet::kWindowSize) + TerminalTypeSaid("ANSI") +
           WindowSizeSaid(80, 24),
       kAskTerminalType + Dont(telnet::kEcho) + Wont(telnet::kWindowSize),
       {80, 24},
       "ANSI",
       true,
       true,
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(c.beforeOpening);
    s.Feed(c.answer);
    EXPECT_EQ(s.received.replies, c.replies);
    // Negotiation must not leak into the caller's keys, not even the letters of a terminal type.
    EXPECT_EQ(s.received.data, "");
    EXPECT_EQ(s.session.Window(), c.window);
    EXPECT_EQ(s.session.TerminalType(), c.terminalType);
    // The flag has to agree with the name: set when the case ends with a terminal type, clear when
    // the client refused to tell one.
    EXPECT_EQ(s.received.terminalTypeKnown, !c.terminalType.empty());
    EXPECT_EQ(s.session.SendsBinary(), c.sendsBinary);
    EXPECT_EQ(s.session.ReceivesBinary(), c.receivesBinary);
    EXPECT_EQ(s.session.BinaryRefused(), c.binaryRefused);
    EXPECT_EQ(s.session.Echoes(), c.echoes);
    // Asked at the moment of connecting, so the answers alone must have settled it and not the
    // passing of time.
    EXPECT_TRUE(s.session.Settled(kConnected));
    // Here all bytes come after the opening, also those the case sent before it. The replies can
    // therefore differ from the table; only the runs are compared with each other.
    ExpectTheSameInAnyPieces(c.beforeOpening + c.answer);
  }
}

TEST(TelnetSession, OnlyTheCallersOwnBytesAreData) {
  // Joined on with + because a plain literal would stop at the NUL.
  const std::string nul = "\0"s;
  struct Case {
    const char* name;
    // The state after a CR outlasts a command: in CR, IAC NOP, NUL, x the NUL still belongs to the
    // CR and is dropped, leaving CR x. A command inside an unfinished subnegotiation ends it, so
    // the key after that command is data again.
    std::string bytes;
    // An IAC takes the byte after it even if that is no command: a, IAC, b, c gives ac. An IAC
    // with nothing after it yet gives no data.
    std::string data;
    bool binary;  // the caller sends in binary
  } cases[] = {
      {"plain keys", "ab", "ab", false},
      {"IAC IAC is the byte 255",
       "a\xff\xff"s
       "b",
       "a\xff"s
       "b",
       false},
      {"IAC IAC in binary", "\xff\xff\xff\xff"s, "\xff\xff"s, true},
      {"CR NUL is CR", "\r"s + nul + "x", "\rx", false},
      {"CR LF is CR", "\r\nx", "\rx", false},
      {"CR CR LF", "\r\r\n", "\r\r", false},
      {"CR then a key", "\rx", "\rx", false},
      {"a bare LF", "\n", "\n", false},
      {"NUL alone", nul, nul, false},
      {"CR, a command, then NUL", "\r\xff\xf1"s + nul + "x", "\rx", false},
      {"CR NUL in binary is two bytes", "\r"s + nul, "\r"s + nul, true},
      {"CR LF in binary is two bytes", "\r\n", "\r\n", true},
      {"a negotiation between keys", "a"s + Will(telnet::kEcho) + "b", "ab", false},
      {"a subnegotiation between keys", "a"s + Sub(99, "xyz") + "b", "ab", false},
      {"IAC IAC inside a subnegotiation", "a"s + Sub(99, "\xff\xffz") + "b", "ab", false},
      {"no-operation, go-ahead, data mark, are-you-there",
       "a\xff\xf1\xff\xf9\xff\xf2\xff\xf6"s
       "b",
       "ab", false},
      {"the editing commands",
       "a\xff\xf7\xff\xf8\xff\xf5"s
       "b",
       "ab", false},
      {"an end of subnegotiation without one",
       "a\xff\xf0"s
       "b",
       "ab", false},
      {"IAC before a byte that is no command",
       "a\xff"
       "bc",
       "ac", false},
      {"IAC at the very end", "ab\xff"s, "ab", false},
      {"a subnegotiation cut by a command", "\xff\xfa\x1f\x00\x50"s + Will(telnet::kEcho) + "a",
       "a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    if (c.binary) {
      // The opening asked for binary with DO, so this WILL completes the agreement, and from here
      // CR NUL and CR LF arrive as two bytes each.
      s.Feed(Will(telnet::kBinary));
    }
    s.received.Clear();
    s.Feed(c.bytes);
    EXPECT_EQ(s.received.data, c.data);
    // The helper starts sessions that have not agreed on binary, so it would read these bytes by
    // the other rules.
    if (!c.binary) {
      ExpectTheSameInAnyPieces(c.bytes);
    }
  }
}

TEST(TelnetSession, InterruptAndBreakAreSaid) {
  // IAC with 244 is Interrupt Process and with 243 is Break. Either must set the flag and add
  // nothing to the data.
  for (const std::string& bytes : {"\xff\xf4"s, "\xff\xf3"s}) {
    Session s;
    s.Feed(bytes);
    EXPECT_TRUE(s.received.interrupted);
    EXPECT_EQ(s.received.data, "");
  }
}

TEST(TelnetSession, TheWindowSizeAsTheCallerSaysIt) {
  struct Case {
    const char* name;
    std::string bytes;
    // Width and height are limited separately to kLargestColumns and kLargestRows. A payload that
    // is not four bytes after undoubling is ignored, and so is one whose end has not come.
    WindowSize window;
    // Measured against the 0 x 0 of a new session: being told 0 x 0 is no change, but 0 x 24 is
    // one, although the width stays unknown. A repeat of the same size leaves the flag set by the
    // first.
    bool changed;
  } cases[] = {
      {"80 x 24", WindowSizeSaid(80, 24), {80, 24}, true},
      {"0 x 0 is unknown", WindowSizeSaid(0, 0), {0, 0}, false},
      {"an unknown width", WindowSizeSaid(0, 24), {0, 24}, true},
      {"65535 x 65535 is clamped",
       WindowSizeSaid(65535, 65535),
       {kLargestColumns, kLargestRows},
       true},
      {"255 x 255, every byte doubled", WindowSizeSaid(255, 255), {255, 255}, true},
      {"the largest kept",
       WindowSizeSaid(kLargestColumns, kLargestRows),
       {kLargestColumns, kLargestRows},
       true},
      {"three bytes are no size", Sub(telnet::kWindowSize, "\x00\x50\x00"s), {0, 0}, false},
      {"five bytes are no size", Sub(telnet::kWindowSize, "\x00\x50\x00\x18\x00"s), {0, 0}, false},
      {"the same size twice is one change",
       WindowSizeSaid(80, 24) + WindowSizeSaid(80, 24),
       {80, 24},
       true},
      {"a change while running", WindowSizeSaid(80, 24) + WindowSizeSaid(120, 40), {120, 40}, true},
      {"a size that never ends is none", "\xff\xfa\x1f\x00\x50\x00\x18"s, {0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.Feed(c.bytes);
    EXPECT_EQ(s.session.Window(), c.window);
    EXPECT_EQ(s.received.windowChanged, c.changed);
    ExpectTheSameInAnyPieces(c.bytes);
  }
}

TEST(TelnetSession, EachChangeOfTheWindowIsSaidOnce) {
  Session s;
  s.Feed(kAgreesToAll + WindowSizeSaid(80, 24));
  EXPECT_TRUE(s.received.windowChanged);
  // The client agreed to tell its terminal type but has not done so, hence the one question.
  EXPECT_EQ(s.received.replies, kAskTerminalType);
  // Clears the flag too; otherwise the check after the repeated size would see the first change.
  s.received.Clear();
  s.Feed(WindowSizeSaid(80, 24));
  EXPECT_FALSE(s.received.windowChanged);
  s.Feed(WindowSizeSaid(100, 24));
  EXPECT_TRUE(s.received.windowChanged);
  // The outer parentheses keep the macro from taking the comma between the braces as one between
  // its arguments.
  EXPECT_EQ(s.session.Window(), (WindowSize{100, 24}));
  EXPECT_EQ(s.received.replies, "");
}

TEST(TelnetSession, TheTerminalTypeAsTheCallerSaysIt) {
  // Exactly at the limit, so this name is kept and the one with another A is dropped whole, not
  // shortened.
  const std::string longest(kLongestTerminalType, 'A');
  struct Case {
    const char* name;
    std::string bytes;
    // The last acceptable name wins: ANSI then VT100 gives VT100, while ANSI then a name with a
    // control byte keeps ANSI. None of these cases sends WILL first, so a name is taken without
    // that agreement.
    std::string terminalType;
  } cases[] = {
      {"a name", TerminalTypeSaid("ANSI"), "ANSI"},
      {"in small letters, as given", TerminalTypeSaid("xterm-256color"), "xterm-256color"},
      {"the longest name", TerminalTypeSaid(longest), longest},
      {"a name too long", TerminalTypeSaid(longest + "A"), ""},
      {"no name", TerminalTypeSaid(""), ""},
      {"a name with a control character", TerminalTypeSaid("AN\x1bSI"), ""},
      {"a name with a space", TerminalTypeSaid("AN SI"), ""},
      {"a question instead of an answer", kAskTerminalType, ""},
      {"only the option", Sub(telnet::kTerminalType, ""), ""},
      {"the first of two names", TerminalTypeSaid("ANSI") + TerminalTypeSaid("VT100"), "VT100"},
      {"a bad name after a good one", TerminalTypeSaid("ANSI") + TerminalTypeSaid("A\x01"), "ANSI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.Feed(c.bytes);
    EXPECT_EQ(s.session.TerminalType(), c.terminalType);
    EXPECT_EQ(s.received.terminalTypeKnown, !c.terminalType.empty());
    ExpectTheSameInAnyPieces(c.bytes);
  }
}

TEST(TelnetSession, SubnegotiationsTooLongOrNeverEndedAreDropped) {
  // 1 << 20 is 1,048,576 bytes, so each case below carries 4 MiB inside its subnegotiation. The
  // third reaches that with 1 << 21 pairs of IAC, which undouble to half as many bytes.
  const std::string megabyte(1 << 20, 'x');
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a window size megabytes long", "\xff\xfa\x1f"s + Repeated(megabyte, 4) + "\xff\xf0"s},
      {"a terminal type megabytes long", TerminalTypeSaid(Repeated(megabyte, 4))},
      {"of IAC IAC, megabytes long", Sub(telnet::kWindowSize, Repeated("\xff\xff"s, 1 << 21))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    // The key and the good window size that follow show that the parser found the end of the
    // oversized part and works on normally.
    s.Feed(c.bytes + "a" + WindowSizeSaid(80, 24));
    EXPECT_EQ(s.received.data, "a");
    EXPECT_EQ(s.session.Window(), (WindowSize{80, 24}));
    EXPECT_EQ(s.session.TerminalType(), "");
    EXPECT_EQ(s.received.replies, "");
  }
  // One that never ends takes everything after it, and keeps none of it.
  Session s;
  // Opens a terminal type subnegotiation and leaves it open through all the feeds of the loop.
  s.Feed("\xff\xfa\x18"s);
  for (int i = 0; i < 8; ++i) {
    // The pair FF FF is one escaped byte, and substr(1) drops the IAC of the command, so FB 01 is
    // plain content. If the pair were split wrongly, FF FB 01 would look like a WILL ECHO, end the
    // subnegotiation and draw a reply.
    s.Feed(megabyte + "\xff\xff"s + Will(telnet::kEcho).substr(1));
  }
  EXPECT_EQ(s.received.data, "");
  EXPECT_EQ(s.received.replies, "");
  // IAC SE closes it at last, and the z behind it is the first byte to count as data.
  s.Feed("\xff\xf0z"s);
  EXPECT_EQ(s.received.data, "z");
}

TEST(TelnetSession, FloodsOfNegotiationAreAnsweredOncePerChange) {
  constexpr int kTimes = 10000;
  constexpr uint8_t kUnknownOption = 99;
  struct Case {
    const char* name;
    std::string flood;
    // A reply is due when the option changes or, for an unknown one, at the first request. DONT
    // and WONT of an option that is off already ask for nothing new and get silence.
    std::string replies;
  } cases[] = {
      {"DO of what is on", Repeated(Do(telnet::kEcho), kTimes), ""},
      {"WILL of what is on", Repeated(Will(telnet::kWindowSize), kTimes), ""},
      {"DO of an unknown option", Repeated(Do(kUnknownOption), kTimes), Wont(kUnknownOption)},
      {"WILL of an unknown option", Repeated(Will(kUnknownOption), kTimes), Dont(kUnknownOption)},
      {"WILL ECHO", Repeated(Will(telnet::kEcho), kTimes), Dont(telnet::kEcho)},
      {"DONT ECHO", Repeated(Dont(telnet::kEcho), kTimes), Wont(telnet::kEcho)},
      {"WONT NAWS", Repeated(Wont(telnet::kWindowSize), kTimes), Dont(telnet::kWindowSize)},
      {"DONT and DO of ECHO in turn", Repeated(Dont(telnet::kEcho) + Do(telnet::kEcho), kTimes),
       Repeated(Wont(telnet::kEcho) + Will(telnet::kEcho), kTimes)},
      {"WONT and WILL of the terminal type in turn: asked once",
       Repeated(Wont(telnet::kTerminalType) + Will(telnet::kTerminalType), kTimes),
       Repeated(Dont(telnet::kTerminalType) + Do(telnet::kTerminalType), kTimes)},
      {"DONT and WONT of an unknown option",
       Repeated(Dont(kUnknownOption) + Wont(kUnknownOption), kTimes), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    // Turns on the options offered and asked for in the opening, so that the floods meet them in a
    // known state.
    s.Feed(kAgreesToAll);
    // Also drops the terminal type question that the agreement just caused, which would otherwise
    // stand before the expected replies.
    s.received.Clear();
    s.Feed(c.flood);
    EXPECT_EQ(s.received.replies, c.replies);
    // The server must not send more than it was sent. WONT and WILL of the terminal type in turn
    // are 6 bytes in and 6 out; asking for the name again each time would add 6 more and break
    // this bound.
    EXPECT_LE(s.received.replies.size(), c.flood.size());
    EXPECT_EQ(s.received.data, "");
  }
}

TEST(TelnetSession, EveryOptionAskedForIsAnsweredAtMostOnceUntilItChanges) {
  std::string flood;
  for (int times = 0; times < 4; ++times) {
    // Runs through 255 as well, where the option byte has the value of IAC and must still be read
    // as the option.
    for (int option = 0; option < 256; ++option) {
      flood += Do(option) + Will(option);
    }
  }
  Session s;
  // The flood is 4 x 256 x 6 = 6144 bytes, but the limit below is 256 x 2 x 3 + 6 = 1542, so
  // replies to each round would overrun it.
  s.Feed(flood);
  // Each option: at most a WILL or WONT and a DO or DONT.
  EXPECT_LE(s.received.replies.size(), 256u * 2 * 3 + kAskTerminalType.size());
  EXPECT_EQ(s.received.data, "");
}

TEST(TelnetSession, SettledOnceTheOpeningIsAnsweredOrTheLimitHasPassed) {
  struct Case {
    const char* name;
    // An answer counts even when its content is of no use: an empty terminal type or a 0 x 0
    // window settles its question. The case with one answer missing uses substr(3) to cut off the
    // first command, DO ECHO.
    std::string answer;
    bool settledAtOnce;
  } cases[] = {
      {"every answer, the window and the terminal type",
       kAgreesToAll + WindowSizeSaid(80, 24) + TerminalTypeSaid("ANSI"), true},
      {"everything refused",
       Dont(telnet::kEcho) + Dont(telnet::kSuppressGoAhead) + Dont(telnet::kBinary) +
           Wont(telnet::kSuppressGoAhead) + Wont(telnet::kBinary) + Wont(telnet::kWindowSize) +
           Wont(telnet::kTerminalType),
       true},
      {"no answer at all", "", false},
      {"the terminal type agreed, not yet told", kAgreesToAll + WindowSizeSaid(80, 24), false},
      {"told a bad terminal type", kAgreesToAll + WindowSizeSaid(80, 24) + TerminalTypeSaid(""),
       true},
      {"the window size agreed, not yet told", kAgreesToAll + TerminalTypeSaid("ANSI"), false},
      {"told an unknown window size",
       kAgreesToAll + TerminalTypeSaid("ANSI") + WindowSizeSaid(0, 0), true},
      {"one answer missing",
       kAgreesToAll.substr(3) + WindowSizeSaid(80, 24) + TerminalTypeSaid("ANSI"), false},
      {"a subnegotiation never ended", kAgreesToAll + WindowSizeSaid(80, 24) + "\xff\xfa\x18"s,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.Feed(c.answer);
    EXPECT_EQ(s.session.Settled(kConnected), c.settledAtOnce);
    // A millisecond before the limit nothing has changed yet; at the limit itself the session is
    // settled whatever is still open, so the bound is inclusive.
    EXPECT_EQ(s.session.Settled(kConnected + kSettleLimit - 1ms), c.settledAtOnce);
    EXPECT_TRUE(s.session.Settled(kConnected + kSettleLimit));
  }
}

TEST(TelnetSession, NotSettledBeforeTheOpening) {
  // A bare TelnetSession, because the Session helper would open it. Without Open there is no start
  // to count the limit from, and the session stays unsettled even at a time that would otherwise
  // be enough.
  TelnetSession session;
  EXPECT_FALSE(session.Settled(kConnected + kSettleLimit));
}

TEST(TelnetSession, WhatIsSentFollowsTheBinaryMode) {
  struct Case {
    const char* name;
    std::string answer;
    // Byte 255 is doubled in both modes and CR LF stays a pair. Only the bare CR differs: it gets
    // a NUL until the client's DO BINARY, and again after a DONT.
    std::string sent;
  } cases[] = {
      {"before any answer: the network virtual terminal", "", "a\r\0\xff\xff\r\n"s},
      {"binary agreed", Do(telnet::kBinary), "a\r\xff\xff\r\n"s},
      {"binary refused", Dont(telnet::kBinary), "a\r\0\xff\xff\r\n"s},
      {"binary agreed, then turned off", Do(telnet::kBinary) + Dont(telnet::kBinary),
       "a\r\0\xff\xff\r\n"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.Feed(c.answer);
    std::string out;
    s.session.Send("a\r\xff\r\n"s, out);
    EXPECT_EQ(out, c.sent);
  }
}

// What the server sends, received by a session in binary, is what it sent.
TEST(TelnetSession, WhatIsSentArrivesWhole) {
  // Holds each byte value once, so CR, LF, NUL and IAC are all among them.
  std::string every;
  for (int i = 0; i < 256; ++i) {
    every += char(i);
  }
  Session server;
  // DO from the client switches the server's sending to binary; the receiver below needs WILL,
  // which covers the opposite direction.
  server.Feed(Do(telnet::kBinary));
  std::string sent;
  // Sent twice over, so that 255 is also followed by another byte, the 0 of the second round. With
  // both 255s doubled, the 512 bytes become 514.
  server.session.Send(every + every, sent);
  Session receiver;
  receiver.Feed(Will(telnet::kBinary));
  receiver.received.Clear();
  receiver.Feed(sent);
  // In binary the CR and the LF must both survive; a receiver without the agreement could drop an
  // LF or NUL after a CR.
  EXPECT_EQ(receiver.received.data, every + every);
}
