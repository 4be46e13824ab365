// Pictures paced by what the terminal has really had, not by what the pty
// took: after a picture (or, on a slow line, a slice of one cut between
// two sequences) goes the question "where is the cursor?", and nothing
// more goes until its answer, so that at most a slice is ever on its way
// through buffers the advert cannot see, and a key is seen on the screen
// within that much of the line's time. A slice is what the line carried
// in a quarter of a second, as the answers show; a terminal that keeps up
// gets each picture whole in one. Where the terminal does not answer, a
// picture goes whole as the pty takes it.
//
// Once a stop signal has come the run is ending, and an answer is waited
// for only kPatienceAfterStop from the signal (or from its question, if
// that went later): a terminal that has not answered by then is taken to
// take nothing, and nothing more goes to it, no question either, that it
// could answer once the advert has gone.
//
// Moments only, no descriptors: the terminal run writes what it is given
// and tells what went and what was answered.

#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "frontends/live/signals.h"

class PicturePacer {
 public:
  using Moment = std::chrono::microseconds;

  // The question after each slice.
  static constexpr std::string_view kQuestion = "\033[6n";
  // A slice is what the line carries in this long...
  static constexpr Moment kSliceTime = std::chrono::milliseconds(250);
  // ... but never smaller than this, nor than a picture before the line
  // has been measured.
  static constexpr size_t kSmallestSlice = 2048;
  static constexpr size_t kFirstSlice = 16384;
  // An answer not come by then was lost: the next slice goes anyway; a
  // terminal that has never answered is asked no more.
  static constexpr Moment kAnswerPatience = std::chrono::seconds(5);
  // ... and once a stop signal has come, as long as a write waits for a
  // terminal that takes nothing.
  static constexpr Moment kPatienceAfterStop = kReaderPatienceAfterStop;

  explicit PicturePacer(bool asks) : asks_(asks) {}
  // A late answer at the start shows the terminal answers after all.
  void StartAsking() { asks_ = true; }
  bool Asks() const { return asks_; }

  // True when a new picture may be drawn: the last has all gone and, if
  // asked, been answered.
  bool Ready(Moment now) const;
  // The new picture, to be filled; replaces what was left of the last.
  std::string& NewPicture();
  // What may go now: the rest of the slice, its question included;
  // nothing while an answer is due.
  std::string_view Sendable(Moment now);
  // `count` bytes of Sendable went at `now`. Returns true when that ended
  // a slice whose question must now be answered.
  bool Sent(size_t count, Moment now);
  // The answer to the question came.
  void Answered(Moment now);
  bool AnswerDue() const { return answerDue_; }
  // Whether some of the picture waits for the answer due, to go after it.
  bool RestAfterAnswer() const { return cut_ < picture_.size(); }

  // A stop signal came (told at `now`, the first telling counts).
  void StopCame(Moment now);
  // Whether, a stop signal having come, the answer due is past its
  // patience: the terminal takes nothing, and nothing more goes. An answer
  // that comes after all ends it.
  bool Stalled(Moment now) const;

  // The screen the picture was for is gone (back from Ctrl-Z): nothing of
  // it, nor its question, is waited for.
  void Drop();
  // Before leaving: the rest of the slice on its way, which must go so
  // that no sequence is left cut (counted as gone at `now`); what of the
  // picture is not in a slice yet never will go.
  std::string RestOfSlice(Moment now);

 private:
  void CutSlice();

  bool asks_;
  std::string picture_;
  size_t cut_ = 0;        // the picture up to here is in slices already
  std::string slice_;     // the slice on its way, with its question
  size_t sliceSent_ = 0;  // how much of it went
  size_t limit_ = kFirstSlice;
  bool answerDue_ = false;
  bool everAnswered_ = false;
  Moment sliceStarted_{0};
  Moment asked_{0};
  bool stopCame_ = false;
  Moment stopped_{0};
  size_t asking_ = 0;  // the bytes of the slice whose answer is due
};
