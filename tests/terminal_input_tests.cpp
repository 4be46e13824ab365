// A terminal's replies apart from its keys, on a made-up clock: every reply
// the terminal front end asks for, whole, cut at each byte, at a 9600 baud
// line's pace and long after it was asked; and the keys whose bytes begin
// as a reply's do.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontends/keys/terminal_input.h"

namespace {

using std::chrono::milliseconds;
using Moment = TerminalInput::Moment;

// Bytes that arrive together at a moment.
struct Chunk {
  // The time counts from zero on the made-up clock. Chunks have to be listed in rising order,
  // since the clock in Hear only runs forward.
  Moment at;
  std::string bytes;
};

// Keys run together in one string, whether they came from Feed or from Wait, so a test sees their
// order but not their times.
struct Heard {
  std::string keys;
  std::vector<TerminalReply> replies;
};

// Feeds `chunks` in order, looking at the time every millisecond between
// them as a reader that polls would, and for two seconds after the last;
// answers awaited until `awaitedUntil`, if any.
Heard Hear(const std::vector<Chunk>& chunks, int cursorReportsDue = 0,
           Moment awaitedUntil = Moment{0}) {
  // A fresh input for each call: the pause it learns from one sequence of chunks must not carry
  // over into the next case.
  TerminalInput input;
  // One call is good for one report. Without it, ESC [ 1 ; 2 R is read as Shift+F3 and lands in
  // the keys.
  for (int i = 0; i < cursorReportsDue; ++i) {
    input.ExpectCursorReport();
  }
  // Zero stands for no wait at all, so the pause alone decides how long an unfinished sequence is
  // held.
  if (awaitedUntil > Moment{0}) {
    input.AwaitAnswers(awaitedUntil);
  }
  Heard heard;
  Moment now{0};
  // Calls Wait for each millisecond before `until`, but not for `until` itself. With chunks at 0
  // and 200 ms, the calls run from 0 to 199 and the second chunk is fed at 200 before that moment
  // is waited on.
  auto waitUntil = [&](Moment until) {
    for (; now < until; now += milliseconds(1)) {
      input.Wait(now, heard.keys);
    }
  };
  for (const Chunk& c : chunks) {
    // Waiting comes before feeding, so that an escape whose time ran out between two chunks
    // becomes a key ahead of the later chunk's bytes.
    waitUntil(c.at);
    input.Feed(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), c.at, heard.keys,
               heard.replies);
  }
  // Lets what is still held come out as a key or be dropped. The end is worked out once, from the
  // last chunk's time. A case that expects a held Esc with no later chunk needs its awaited time
  // to end within these two seconds.
  waitUntil(now + std::chrono::seconds(2));
  return heard;
}

// A reply the terminal front end asks for, and what it reads as.
struct Reply {
  const char* name;
  std::string bytes;
  TerminalReplyKind kind;
  // What is left without the introducer and the terminator: ESC [ ? 2026;2 $ y gives "2026;2".
  std::string body;
  // Set where the bytes could also be a key, so the input must be told beforehand to expect the
  // report.
  bool cursorReport = false;
};

// The tests use these both one by one and joined in this order, and compare the replies by index.
// Two entries are cursor reports, and the case below that cuts the start's answers after their
// first escape has that 2 written out, so a further cursor report here must be counted there too.
const Reply kReplies[] = {
    {"XTVERSION", "\033P>|XTerm(379)\033\\", TerminalReplyKind::kVersion, "XTerm(379)"},
    {"XTVERSION ended by BEL", "\033P>|foot(1.13.1)\a", TerminalReplyKind::kVersion,
     "foot(1.13.1)"},
    {"DECRQM", "\033[?2026;2$y", TerminalReplyKind::kModeReport, "2026;2"},
    {"device attributes", "\033[?64;1;2;6;9;15;16;17;18;21;22;28c",
     TerminalReplyKind::kDeviceAttributes, "64;1;2;6;9;15;16;17;18;21;22;28"},
    {"cursor position", "\033[1;2R", TerminalReplyKind::kCursorPosition, "1;2", true},
    {"cursor position, far down", "\033[60;160R", TerminalReplyKind::kCursorPosition, "60;160",
     true},
    {"palette entry", "\033]4;16;rgb:0000/5f5f/d7d7\033\\", TerminalReplyKind::kPaletteColor,
     "16;rgb:0000/5f5f/d7d7"},
    {"palette entry ended by BEL", "\033]4;1;rgb:cdcd/0000/0000\a",
     TerminalReplyKind::kPaletteColor, "1;rgb:cdcd/0000/0000"},
    {"cell size", "\033[6;17;8t", TerminalReplyKind::kWindowReport, "6;17;8"},
    {"window size in pixels", "\033[4;1020;1280t", TerminalReplyKind::kWindowReport, "4;1020;1280"},
};

// The ways a reply comes: whole, cut once at each byte, 14 bytes every
// 20 ms (a 9600 baud line), long after the question, and a byte at a time
// 30 ms apart.
std::vector<std::pair<std::string, std::vector<Chunk>>> WaysOf(const std::string& bytes) {
  // A reply of n bytes gives n + 3 ways: the six bytes of ESC [ 1 ; 2 R come whole, in five cuts
  // and in the three paced ways, nine in all.
  std::vector<std::pair<std::string, std::vector<Chunk>>> ways;
  ways.push_back({"whole", {{Moment{0}, bytes}}});
  // Starts at 1 and stops before the size, so that neither part is empty. The cut after byte 1
  // leaves a lone escape for 20 ms, which must not turn into the Esc key meanwhile.
  for (size_t cut = 1; cut < bytes.size(); ++cut) {
    ways.push_back({"cut after byte " + std::to_string(cut),
                    {{Moment{0}, bytes.substr(0, cut)}, {milliseconds(20), bytes.substr(cut)}}});
  }
  std::vector<Chunk> baud;
  // The last piece takes what is left: 35 bytes go as 14, 14 and 7, at 0, 20 and 40 ms.
  for (size_t at = 0; at < bytes.size(); at += 14) {
    baud.push_back({milliseconds(20 * static_cast<int>(at / 14)), bytes.substr(at, 14)});
  }
  ways.push_back({"at 9600 baud", baud});
  // Nothing comes for two seconds while Hear keeps calling Wait, so a cursor report that is due
  // must still be due after that silence.
  ways.push_back({"two seconds late", {{std::chrono::seconds(2), bytes}}});
  std::vector<Chunk> slow;
  // Here each gap is 30 ms, the terminator's two bytes included, so the hold is tried at each
  // point inside the reply.
  for (size_t at = 0; at < bytes.size(); ++at) {
    slow.push_back({milliseconds(30 * static_cast<int>(at)), bytes.substr(at, 1)});
  }
  ways.push_back({"a byte every 30 ms", slow});
  return ways;
}

TEST(TerminalInput, EachReplyIsAReplyHoweverItComes) {
  for (const Reply& reply : kReplies) {
    for (const auto& [way, chunks] : WaysOf(reply.bytes)) {
      SCOPED_TRACE(std::string(reply.name) + ", " + way);
      const Heard heard = Hear(chunks, reply.cursorReport ? 1 : 0);
      EXPECT_EQ(heard.keys, "");
      // Stops the case here when the count is wrong, because the lines below index the first
      // reply.
      ASSERT_EQ(heard.replies.size(), 1u);
      EXPECT_EQ(heard.replies[0].kind, reply.kind);
      EXPECT_EQ(heard.replies[0].body, reply.body);
    }
  }
}

TEST(TerminalInput, EveryReplyOfTheStartInOneStreamCutAnywhere) {
  // What xterm answers to the front end's questions, in one go.
  std::string all;
  for (const Reply& reply : kReplies) {
    all += reply.bytes;
  }
  // Both cursor reports are announced before the stream begins, so the count must last until the
  // second one is reached.
  int reports = 0;
  for (const Reply& reply : kReplies) {
    reports += reply.cursorReport ? 1 : 0;
  }
  // The cuts now also fall between one reply's end and the next one's escape, and the bytes after
  // a reply in the same read must start a new one.
  for (const auto& [way, chunks] : WaysOf(all)) {
    SCOPED_TRACE(way);
    const Heard heard = Hear(chunks, reports);
    EXPECT_EQ(heard.keys, "");
    ASSERT_EQ(heard.replies.size(), std::size(kReplies));
    for (size_t i = 0; i < std::size(kReplies); ++i) {
      EXPECT_EQ(heard.replies[i].body, kReplies[i].body) << kReplies[i].name;
    }
  }
}

TEST(TerminalInput, KeysThatBeginAsARepliesDo) {
  const std::string esc = "\033\033";  // the Esc key, as a key reader takes it whole
  // The cases set no awaited time. An unfinished CSI comes out as Esc alone, its parameters
  // dropped, while a reply that can be told from its first bytes is dropped without a key.
  struct Case {
    const char* name;
    std::vector<Chunk> chunks;
    std::string keys;
    // Only a count: which kind each reply is gets checked in the tests that list the kinds.
    size_t replies;
    int cursorReportsDue = 0;
  } cases[] = {
      {"a lone escape is Esc after the pause", {{Moment{0}, "\033"}}, esc, 0},
      {"Esc and then a key", {{Moment{0}, "\033"}, {milliseconds(200), "a"}}, esc + "a", 0},
      {"Esc twice", {{Moment{0}, "\033"}, {milliseconds(200), "\033"}}, esc + esc, 0},
      {"Alt+P", {{Moment{0}, "\033P"}}, "\033P", 0},
      {"Alt+P and then >", {{Moment{0}, "\033P"}, {milliseconds(200), ">"}}, "\033P>", 0},
      {"Alt+] ", {{Moment{0}, "\033]"}}, "\033]", 0},
      {"Alt+x", {{Moment{0}, "\033x"}}, "\033x", 0},
      {"Up", {{Moment{0}, "\033[A"}}, "\033[A", 0},
      {"F5", {{Moment{0}, "\033[15~"}}, "\033[15~", 0},
      {"F1 in application mode", {{Moment{0}, "\033OP"}}, "\033OP", 0},
      {"Shift+F3 when no cursor report is due", {{Moment{0}, "\033[1;2R"}}, "\033[1;2R", 0},
      {"Shift+Home in rxvt-unicode, ended by $", {{Moment{0}, "\033[7$"}}, "\033[7$", 0},
      {"Shift+End in rxvt-unicode when a report is due", {{Moment{0}, "\033[8$"}}, "\033[8$", 0, 1},
      {"Ctrl+Insert in rxvt-unicode", {{Moment{0}, "\033[2^"}}, "\033[2^", 0},
      {"Ctrl+Shift+Delete in rxvt-unicode", {{Moment{0}, "\033[3@"}}, "\033[3@", 0},
      {"an unfinished CSI is Esc after the pause", {{Moment{0}, "\033[1;5"}}, esc, 0},
      {"an unfinished CSI when a report is due waits longer, then is Esc",
       {{Moment{0}, "\033[1;5"}},
       esc,
       0,
       1},
      {"Esc just before a reply", {{Moment{0}, "\033"}, {milliseconds(5), "\033[?64;1c"}}, esc, 1},
      {"a key and a reply in one read", {{Moment{0}, "a\033[?2026;2$yb"}}, "ab", 1},
      {"a palette entry ended by the next reply's escape, as rxvt-unicode ends it",
       {{Moment{0}, "\033]4;1;rgb:cdcd/0000/0000\033\033[?1;2c"}},
       "",
       2},
      {"a reply cut short is let go, no key", {{Moment{0}, "\033P>|XTer"}}, "", 0},
      {"a device attributes answer cut short is let go", {{Moment{0}, "\033[?64;1"}}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Heard heard = Hear(c.chunks, c.cursorReportsDue);
    EXPECT_EQ(heard.keys, c.keys);
    EXPECT_EQ(heard.replies.size(), c.replies);
  }
}

// Replies no terminal should send, or none asked for now: nothing of them
// is a key, whatever length.
std::string Overlong(const std::string& begin, const std::string& end, char filler = 'x') {
  // The filler must not end the sequence it fills. An x is fine inside a DCS or OSC string, but it
  // is a final byte in a CSI, so the overlong device attributes are filled with the digit 1.
  return begin + std::string(5000, filler) + end;
}

// `bytes` in reads of `size`, a millisecond apart, from `from`.
std::vector<Chunk> InReads(const std::string& bytes, size_t size, Moment from = Moment{0}) {
  std::vector<Chunk> chunks;
  for (size_t at = 0; at < bytes.size(); at += size) {
    // A read's number is its time in milliseconds: 5006 bytes in reads of 1024 make five, at 0 to
    // 4 ms, the last with 910 bytes.
    chunks.push_back({from + milliseconds(static_cast<int>(at / size)), bytes.substr(at, size)});
  }
  return chunks;
}

TEST(TerminalInput, AnAwaitedAnswerIsNoKeyHoweverLongItsPauses) {
  const std::string esc = "\033\033";
  const Moment awaited = std::chrono::seconds(5);  // as long as the pacer waits
  std::string start;
  // Filled in step with the joined bytes, so that the kinds are expected in the order the replies
  // are sent.
  std::vector<TerminalReplyKind> startKinds;
  for (const Reply& reply : kReplies) {
    start += reply.bytes;
    startKinds.push_back(reply.kind);
  }
  const std::string version = Overlong("\033P>|", "\033\\");
  // The version's end and the whole of the attributes fall in the same last read, so dropping the
  // overlong text has to stop exactly at its terminator.
  std::vector<Chunk> overlongThenAttributes = InReads(version + "\033[?64;1c", 1024);
  // Leaves off the final backslash, so the last read ends in a bare escape.
  std::vector<Chunk> overlongCutInItsEnd = InReads(version.substr(0, version.size() - 1), 1024);
  // These are a backslash and the letter a, not BEL: the backslash completes the terminator 296 ms
  // after its escape, and the letter must then be a key.
  overlongCutInItsEnd.push_back({milliseconds(300), "\\a"});
  std::vector<Chunk> overlongNeverEnded = InReads(Overlong("\033P>|", ""), 1024);
  // Seven seconds is past the five awaited. Were the text still being dropped by then, this key
  // would be swallowed with it.
  overlongNeverEnded.push_back({std::chrono::seconds(7), "a"});
  struct Case {
    const char* name;
    std::vector<Chunk> chunks;
    std::string keys;
    // The kinds in order of arrival. A sequence that is complete but answers no known question
    // counts as kOther, while an overlong one leaves no entry.
    std::vector<TerminalReplyKind> replies;
    int cursorReportsDue = 0;
    Moment awaitedUntil = Moment{0};
  } cases[] = {
      {"a cursor report cut after its escape by 0.3 s",
       {{Moment{0}, "\033"}, {milliseconds(300), "[1;2R"}},
       "",
       {TerminalReplyKind::kCursorPosition},
       1,
       awaited},
      {"a cursor report cut after its escape by 1.2 s",
       {{Moment{0}, "\033"}, {milliseconds(1200), "[1;2R"}},
       "",
       {TerminalReplyKind::kCursorPosition},
       1,
       awaited},
      {"a cursor report cut after its row by 1.2 s",
       {{Moment{0}, "\033[1"}, {milliseconds(1200), ";2R"}},
       "",
       {TerminalReplyKind::kCursorPosition},
       1,
       awaited},
      {"the version cut inside by 1.2 s",
       {{Moment{0}, "\033P>|XTe"}, {milliseconds(1200), "rm(379)\033\\"}},
       "",
       {TerminalReplyKind::kVersion},
       0,
       awaited},
      {"the answers of the start cut after their first escape by 1.2 s",
       {{Moment{0}, start.substr(0, 1)}, {milliseconds(1200), start.substr(1)}},
       "",
       startKinds,
       2,
       awaited},
      {"Esc while an answer is awaited: a key once the answer shows it",
       {{Moment{0}, "\033"}, {std::chrono::seconds(2), "\033[1;2R"}},
       esc,
       {TerminalReplyKind::kCursorPosition},
       1,
       awaited},
      {"a lone escape after the wait ended is the Esc key",
       {{Moment{0}, "\033"}},
       esc,
       {},
       1,
       milliseconds(1000)},
      {"Alt+] and 1 typed: cut by the next answer's escape, which is read whole",
       {{Moment{0}, "\033]1"}, {milliseconds(200), "\033[1;2R"}, {milliseconds(400), "a"}},
       "a",
       {TerminalReplyKind::kOther, TerminalReplyKind::kCursorPosition},
       1,
       awaited},
      {"Alt+P and 1 typed with no answer awaited, then a reply",
       {{Moment{0}, "\033P1"}, {milliseconds(200), "\033[?64;1c"}},
       "",
       {TerminalReplyKind::kOther, TerminalReplyKind::kDeviceAttributes}},
      {"a version of 5000 bytes in reads of 1024, then the device attributes",
       overlongThenAttributes,
       "",
       {TerminalReplyKind::kDeviceAttributes},
       0,
       awaited},
      {"a version of 5000 bytes unasked", InReads(version + "a", 1024), "a", {}},
      {"a version of 5000 bytes whose end is cut between its two bytes",
       overlongCutInItsEnd,
       "a",
       {},
       0,
       awaited},
      {"a version of 5000 bytes ended by BEL",
       InReads(Overlong("\033P>|", "\a") + "a", 256),
       "a",
       {}},
      {"a version of 5000 bytes that never ends: let go after the wait",
       overlongNeverEnded,
       "a",
       {},
       0,
       awaited},
      {"a palette entry of 5000 bytes cut by the next reply",
       InReads(Overlong("\033]4;1;", "") + "\033[?64;1c", 512),
       "",
       {TerminalReplyKind::kDeviceAttributes}},
      {"device attributes of 5000 bytes, dropped to their final byte",
       InReads(Overlong("\033[?", "c", '1') + "a", 1024),
       "a",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Heard heard = Hear(c.chunks, c.cursorReportsDue, c.awaitedUntil);
    EXPECT_EQ(heard.keys, c.keys);
    EXPECT_EQ(heard.replies.size(), c.replies.size());
    // A wrong count does not end the case above, so the loop keeps to the shorter list and still
    // shows which kinds differ.
    for (size_t i = 0; i < std::min(c.replies.size(), heard.replies.size()); ++i) {
      EXPECT_EQ(heard.replies[i].kind, c.replies[i]) << "reply " << i;
    }
  }
}

// Calls the input directly instead of through Hear, because the awaited time has to change while
// the escape is held.
TEST(TerminalInput, AnEscapeIsHeldOnlyForTheAnswersAwaitedWhenItCame) {
  // A terminal that stopped answering: each question, 5 s after the last,
  // goes unanswered, and the Esc key typed meanwhile must still come.
  TerminalInput input;
  std::string keys;
  std::vector<TerminalReply> replies;
  input.AwaitAnswers(std::chrono::seconds(5));
  const uint8_t escape = 0x1B;
  input.Feed(&escape, 1, std::chrono::seconds(1), keys, replies);
  input.Wait(milliseconds(4999), keys);
  EXPECT_EQ(keys, "") << "it may yet be an answer's first byte";
  // Moves the awaited time to 10 s, but the escape came at 1 s under the first one and keeps its
  // limit of 5 s. If each new question extended it, the Esc key would be put off again and again.
  input.AwaitAnswers(std::chrono::seconds(10));  // the next question
  // Reaching the limit exactly is enough: held at 4999 ms, let go at 5000.
  input.Wait(std::chrono::seconds(5), keys);
  EXPECT_EQ(keys, "\033\033");
}

// With no answer awaited and no report due, the shortest pause is the whole hold. The two calls
// fix its edge: one millisecond less still holds the escape, the pause itself lets it go.
TEST(TerminalInput, AnEscapeIsHeldForThePauseAndNoLonger) {
  TerminalInput input;
  std::string keys;
  std::vector<TerminalReply> replies;
  const uint8_t escape = 0x1B;
  input.Feed(&escape, 1, Moment{0}, keys, replies);
  input.Wait(TerminalInput::kShortestPause - milliseconds(1), keys);
  EXPECT_EQ(keys, "") << "a person typing gives a longer pause than that";
  input.Wait(TerminalInput::kShortestPause, keys);
  EXPECT_EQ(keys, "\033\033");
}

TEST(TerminalInput, ASlowLineLengthensThePause) {
  TerminalInput input;
  std::string keys;
  std::vector<TerminalReply> replies;
  const std::string reply = "\033[?64;1c";
  // A reply whose halves came 80 ms apart.
  input.Feed(reinterpret_cast<const uint8_t*>(reply.data()), 3, Moment{0}, keys, replies);
  input.Feed(reinterpret_cast<const uint8_t*>(reply.data() + 3), reply.size() - 3, milliseconds(80),
             keys, replies);
  // Twice the gap of 80 ms seen inside the reply.
  EXPECT_EQ(input.Pause(), milliseconds(160));
  // A later escape waits as long before it is Esc.
  const uint8_t escape = 0x1B;
  // The 920 ms since the reply's end must not count as a gap within a sequence. If it did, the
  // pause would grow and the escape would still be held at 1160 ms, which is 1000 plus the pause
  // of 160.
  input.Feed(&escape, 1, milliseconds(1000), keys, replies);
  input.Wait(milliseconds(1100), keys);
  EXPECT_EQ(keys, "");
  input.Wait(milliseconds(1160), keys);
  EXPECT_EQ(keys, "\033\033");
  EXPECT_EQ(replies.size(), 1u);
}

// Both reports come in one read, so the count has to drop as soon as the first is taken, not after
// the read.
TEST(TerminalInput, ACursorReportIsTakenOnlyAsOftenAsAsked) {
  TerminalInput input;
  input.ExpectCursorReport();
  std::string keys;
  std::vector<TerminalReply> replies;
  const std::string twice = "\033[3;4R\033[3;4R";
  input.Feed(reinterpret_cast<const uint8_t*>(twice.data()), twice.size(), Moment{0}, keys,
             replies);
  EXPECT_EQ(replies.size(), 1u);
  EXPECT_EQ(keys, "\033[3;4R") << "the second was a key";
  // The second report, passed on as a key, leaves the count at zero and does not take it below.
  EXPECT_EQ(input.CursorReportsDue(), 0);
}

}  // namespace
