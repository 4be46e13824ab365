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
// Where the link tells how far its bytes have gone (a connection's queue,
// LinkCarriage), no more goes while a quarter second's bytes still wait
// in it, at the rate it is seen to drain or the answers show, so that at
// any rate little is on its way; slices are cut then for a terminal that
// does not answer too, so that leaving waits for no more than one. And an
// answer is late for a line's slowness, not lost, while its question is
// still in the queue and the far end takes what is ahead of it: its
// patience runs from the moment it went from the queue, or the far end
// stopped taking, and is longer by the time the line needs, at its rate,
// for what went ahead of it since the last answer (which may wait in the
// far end's own buffers, where no queue tells; until an answer has shown
// the rate, at the slowest modem's). The first slice is smaller there, so that a line too
// slow to carry a picture in the patience answers it in time, and slices
// are measured less the connection's round trip and the answers' own
// lateness (found from slices of different sizes), so that neither
// shrinks them to nothing.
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

#include "frontends/cells/terminal_link.h"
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
  // ... and where the link tells its queue and round trip (a slice no
  // larger than a modem's quarter second of bytes, at 300 B/s).
  static constexpr size_t kSmallestCarriedSlice = 64;
  static constexpr size_t kFirstCarriedSlice = 1024;
  // The queue's drain is measured over this much time it held bytes.
  static constexpr Moment kDrainSpan = std::chrono::seconds(1);
  // The slowest line a caller comes on, 2400 bit/s, in bytes a second.
  static constexpr double kSlowestLine = 240;
  // The most a line's slowness lengthens the patience.
  static constexpr Moment kLongestCarry = std::chrono::seconds(60);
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
  // The answer to the question came; `roundTrip` is the link's, where it
  // knows it.
  void Answered(Moment now, Moment roundTrip = Moment{0});
  // How far what went to the link has gone, told before each Sendable
  // where the link can tell it.
  void Carried(const LinkCarriage& carriage, Moment now);
  bool AnswerDue() const { return answerDue_; }
  // Whether some of the picture waits for the answer due, to go after it.
  bool RestAfterAnswer() const { return cut_ < picture_.size(); }
  // Until when the answer due is waited for, stop signals aside.
  Moment AnswerDeadline() const { return asked_ + Patience(); }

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
  size_t Smallest() const { return carried_ ? kSmallestCarriedSlice : kSmallestSlice; }
  // How long an answer is waited for from asked_.
  Moment Patience() const;
  // A slice of `bytesPerMicrosecond`'s quarter second.
  size_t SliceFor(double bytesPerMicrosecond) const;
  // From an answer to `bytes` that took `took`, how late answers come
  // whatever the bytes (lateness_).
  void LearnLateness(uint64_t bytes, int64_t took);
  // Bytes of the queue's allowance left.
  size_t Room() const;

  bool asks_;
  std::string picture_;
  size_t cut_ = 0;          // the picture up to here is in slices already
  std::string slice_;       // the slice on its way, with its question
  size_t sliceSent_ = 0;    // how much of it went
  bool sliceFull_ = false;  // it ended where the limit did, not the picture
  size_t limit_ = kFirstSlice;
  bool measured_ = false;  // limit_ is the line's, from an answer or the queue
  bool answerDue_ = false;
  bool everAnswered_ = false;
  Moment sliceStarted_{0};
  Moment asked_{0};
  bool stopCame_ = false;
  Moment stopped_{0};
  size_t asking_ = 0;  // the bytes of the slice whose answer is due
  // What the link told (Carried).
  bool carried_ = false;
  LinkCarriage last_{};
  Moment lastLook_{0};
  size_t queued_ = 0;          // given to the link, not yet had by its far end
  bool questionGone_ = false;  // the question went since the link last told
  uint64_t questionEnd_ = 0;   // where in what the link was given it ends
  uint64_t answeredEnd_ = 0;   // ... and where the last answered one did
  double rate_ = 0;            // the line's bytes a microsecond, 0 if unknown
  double answeredRate_ = 0;    // ... as the answers show it
  Moment lateness_{0};         // what an answer takes whatever the bytes
  uint64_t lastBytes_ = 0;     // an earlier answer's bytes ...
  int64_t lastTook_ = 0;       // ... and its time
  uint64_t drained_ = 0;       // bytes had while the queue held some ...
  Moment drainTime_{0};        // ... over this time
};
