// What a terminal sends, split into what a person typed and what the
// terminal answered to a program's questions (its version, a mode's
// report, its device attributes, the cursor's place, a palette entry's
// colour, its window and cell sizes). Both come down the same line, a
// reply may be cut between reads anywhere and arrive late, and a key's
// escape sequence begins as a reply's does: bytes that may still become
// a reply are held back until they are whole or a pause too long for one
// sequence shows they were a key (a lone ESC is the Esc key). While
// answers are awaited, what may begin one is held however long the pause:
// a slow link may cut a reply anywhere, even after its first byte. A
// reply too long to be one is dropped up to its final byte, never taken
// for keys.
//
// Bytes and moments only, no descriptors: any front end that reads a
// terminal (a local one, a network line) feeds it what it read and when.

#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class TerminalReplyKind {
  kVersion,           // DCS > | text ST, to CSI > q; body: the text
  kModeReport,        // CSI ? mode ; value $ y, to DECRQM; body: "mode;value"
  kDeviceAttributes,  // CSI ? ... c, to CSI c; body: the parameters
  kCursorPosition,    // CSI row ; column R, to CSI 6 n; body: "row;column"
  kPaletteColor,      // OSC 4 ; index ; colour ST, to OSC 4 ; index ; ?; body: "index;colour"
  kWindowReport,      // CSI ... t, to CSI 14 t, CSI 16 t, CSI 18 t; body: the parameters
  kOther,             // any other DCS, OSC or private CSI answer: never a key
};

struct TerminalReply {
  TerminalReplyKind kind;
  std::string body;
};

class TerminalInput {
 public:
  // Time since any origin the caller keeps to.
  using Moment = std::chrono::microseconds;

  // No more bytes for this long after an unfinished escape sequence: it
  // was a key. Longer than the gaps inside one sequence a terminal sends,
  // shorter than a person pressing two keys.
  static constexpr Moment kShortestPause = std::chrono::milliseconds(50);
  // The pause never grows past this, however slow the line seemed.
  static constexpr Moment kLongestPause = std::chrono::milliseconds(250);
  // A reply cut short (its rest lost) is let go after this much silence.
  static constexpr Moment kReplyGivenUp = std::chrono::seconds(1);

  // A cursor position report has been asked for (CSI 6 n): until it comes,
  // CSI row ; column R is that answer rather than a key (Shift+F3 in
  // xterm's encoding has the same bytes).
  void ExpectCursorReport() { ++cursorReportsDue_; }
  int CursorReportsDue() const { return cursorReportsDue_; }

  // Answers to questions just asked are on their way until `until` (as
  // long as the asker waits for them): meanwhile an escape that may begin
  // one is held apart from keys, however long the pause after it, until
  // it is whole or `until` has passed, however many questions are asked
  // after it. (A lone Esc typed meanwhile is late by as much, or until
  // the next answer's escape shows it was a key.)
  void AwaitAnswers(Moment until) { awaitedUntil_ = std::max(awaitedUntil_, until); }
  // Every answer awaited came: pauses tell keys again.
  void AnswersCame() { awaitedUntil_ = Moment{0}; }

  // Takes bytes that arrived at `now`. Bytes of keys go to `keys`, each
  // key whole (the Esc key as ESC ESC), so a key reader can take them as
  // they come; whole replies go to `replies`.
  void Feed(const uint8_t* bytes, size_t count, Moment now, std::string& keys,
            std::vector<TerminalReply>& replies);
  // Nothing came until `now`: what has been held back past the pause is a
  // key after all, or a reply given up.
  void Wait(Moment now, std::string& keys);

  // True while bytes are held back, or the rest of an overlong reply is
  // being dropped.
  bool Holding() const { return !held_.empty() || dropping_ != Dropping::kNothing; }
  // The pause after which a held escape is a key: the shortest, or twice
  // the longest gap seen inside one sequence, within the longest.
  Moment Pause() const;

 private:
  // What of an overlong reply is still to be dropped, up to its end.
  enum class Dropping { kNothing, kString, kControlSequence };

  // Takes what is whole in `held_`; how many bytes of it that was.
  size_t Take(std::string& keys, std::vector<TerminalReply>& replies);
  // Drops what `held_` has of the overlong reply; how much that was.
  size_t DropRest();

  std::string held_;
  Moment lastByte_{0};
  Moment longestGap_{0};
  int cursorReportsDue_ = 0;
  Moment awaitedUntil_{0};
  Moment heldFor_{0};  // the wait for answers when what is held began
  Dropping dropping_ = Dropping::kNothing;
};
