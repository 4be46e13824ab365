// Pictures paced by the terminal's answers, on a made-up clock and a
// made-up line that carries a chosen number of bytes a second.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/cells/picture_pacer.h"

namespace {

using std::chrono::milliseconds;
using Moment = PicturePacer::Moment;

// A picture of `cells` cells as the encoder writes them: a colour and a
// half block each, one palette entry set (a string with its own
// terminator) among them.
std::string Picture(int cells) {
  std::string out = "\033]4;16;rgb:00/5f/d7\033\\";
  for (int i = 0; i < cells; ++i) {
    out += "\033[48;2;" + std::to_string(i % 256) + ";0;0m\xe2\x96\x80";
  }
  return out;
}

// A line that carries `bytesPerSecond`, and a terminal at its end that
// answers each question the moment it has it.
struct Line {
  explicit Line(double perSecond) : bytesPerSecond(perSecond) {}
  double bytesPerSecond;
  std::string sent;                  // everything given to the line
  std::vector<size_t> questionsEnd;  // where in it each question ends
  size_t answered = 0;
  double carried = 0;
  size_t mostInFlight = 0;

  void Take(std::string_view bytes, bool endsInQuestion) {
    sent += bytes;
    if (endsInQuestion) {
      questionsEnd.push_back(sent.size());
    }
    mostInFlight = std::max(mostInFlight, sent.size() - static_cast<size_t>(carried));
  }
  // A millisecond of carrying; true when a question arrived.
  bool Carry() {
    carried = std::min(static_cast<double>(sent.size()), carried + bytesPerSecond / 1000);
    if (answered < questionsEnd.size() && carried >= static_cast<double>(questionsEnd[answered])) {
      ++answered;
      return true;
    }
    return false;
  }
};

// Runs pictures of `cells` through the line for `seconds`, a millisecond
// a step, as the terminal run does: a new picture whenever the pacer is
// ready, what it lets go handed to the line at once.
int RunThrough(Line& line, int cells, int seconds, PicturePacer& pacer) {
  int pictures = 0;
  const std::string picture = Picture(cells);
  for (Moment now{0}; now < std::chrono::seconds(seconds); now += milliseconds(1)) {
    if (line.Carry()) {
      pacer.Answered(now);
    }
    if (pacer.Ready(now)) {
      pacer.NewPicture() = picture;
      ++pictures;
    }
    const std::string bytes(pacer.Sendable(now));
    line.Take(bytes, pacer.Sent(bytes.size(), now));
  }
  return pictures;
}

TEST(PicturePacer, ASlowLineHoldsLittleMoreThanAQuarterSecondOfItsBytes) {
  for (double kib : {100.0, 30.0, 10.0}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(kib)) + " KiB/s");
    Line line(kib * 1024);
    PicturePacer pacer(true);
    const int pictures = RunThrough(line, 5000, 20, pacer);
    EXPECT_GT(pictures, 0);
    // The first slice goes before the line is measured.
    const size_t after = std::max<size_t>(PicturePacer::kFirstSlice, kib * 1024 / 4 + 1024);
    EXPECT_LE(line.mostInFlight, after + PicturePacer::kQuestion.size());
  }
}

TEST(PicturePacer, ATerminalThatKeepsUpGetsEachPictureWholeInOneSlice) {
  Line line(1e9);
  PicturePacer pacer(true);
  const int pictures = RunThrough(line, 5000, 1, pacer);
  // After the first, measured, picture: one question a picture.
  size_t questions = 0;
  for (size_t at = line.sent.find(PicturePacer::kQuestion); at != std::string::npos;
       at = line.sent.find(PicturePacer::kQuestion, at + 1)) {
    ++questions;
  }
  EXPECT_GT(pictures, 100);
  EXPECT_LE(questions,
            static_cast<size_t>(pictures) + Picture(5000).size() / PicturePacer::kFirstSlice);
}

TEST(PicturePacer, SlicesEndBetweenSequencesAndKeepThePictureWhole) {
  Line line(10 * 1024);
  PicturePacer pacer(true);
  RunThrough(line, 3000, 10, pacer);
  // Taking the questions out leaves whole pictures, one after another.
  std::string without;
  const std::string& sent = line.sent;
  size_t from = 0;
  for (size_t at = sent.find(PicturePacer::kQuestion); at != std::string::npos;
       at = sent.find(PicturePacer::kQuestion, from)) {
    without += sent.substr(from, at - from);
    from = at + PicturePacer::kQuestion.size();
    // What follows a question starts a sequence, or is the end.
    EXPECT_TRUE(from == sent.size() || sent[from] == '\033') << "a question inside a sequence";
  }
  without += sent.substr(from);
  const std::string picture = Picture(3000);
  ASSERT_GT(without.size(), picture.size());
  for (size_t at = 0; at + picture.size() <= without.size(); at += picture.size()) {
    EXPECT_EQ(without.compare(at, picture.size(), picture), 0) << "picture at byte " << at;
  }
}

TEST(PicturePacer, WithoutAnswersAPictureGoesWholeWithNoQuestion) {
  PicturePacer pacer(false);
  ASSERT_TRUE(pacer.Ready(Moment{0}));
  pacer.NewPicture() = Picture(5000);
  const std::string_view bytes = pacer.Sendable(Moment{0});
  EXPECT_EQ(bytes, Picture(5000));
  EXPECT_FALSE(pacer.Sent(bytes.size(), Moment{0}));
  EXPECT_TRUE(pacer.Ready(Moment{0}));
}

TEST(PicturePacer, ALostAnswerHoldsThePicturesOnlyForItsPatience) {
  PicturePacer pacer(true);
  pacer.NewPicture() = Picture(10);
  const std::string_view bytes = pacer.Sendable(Moment{0});
  EXPECT_TRUE(pacer.Sent(bytes.size(), Moment{0}));
  EXPECT_FALSE(pacer.Ready(PicturePacer::kAnswerPatience - milliseconds(1)));
  EXPECT_TRUE(pacer.Ready(PicturePacer::kAnswerPatience));
}

TEST(PicturePacer, LeavingFinishesTheSliceOnItsWayAndNoMore) {
  PicturePacer pacer(true);
  pacer.NewPicture() = Picture(5000);
  const std::string_view first = pacer.Sendable(Moment{0});
  const size_t half = first.size() / 2;
  const std::string expected(first.substr(half));
  pacer.Sent(half, Moment{0});
  EXPECT_EQ(pacer.RestOfSlice(Moment{0}), expected);
  EXPECT_TRUE(pacer.AnswerDue()) << "its question went with it";
  EXPECT_TRUE(pacer.Sendable(PicturePacer::kAnswerPatience).empty());
}

// Once a stop signal has come, an answer is waited for a second from the
// signal, or from its question if that went later, and no longer than it
// was anyway; then nothing more goes, no question either, until it comes.
TEST(PicturePacer, AfterAStopSignalAnAnswerNotComeInASecondStallsIt) {
  struct Case {
    const char* name;
    Moment asked, stopped, stalled;
  };
  const Case cases[] = {
      {"asked before the signal", milliseconds(0), milliseconds(2000), milliseconds(3000)},
      {"asked after the signal", milliseconds(1500), milliseconds(1000), milliseconds(2500)},
      {"its own patience over first", milliseconds(0), milliseconds(4500), milliseconds(5000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PicturePacer pacer(true);
    if (c.stopped <= c.asked) {
      pacer.StopCame(c.stopped);
    }
    pacer.NewPicture() = Picture(10);
    const std::string_view bytes = pacer.Sendable(c.asked);
    ASSERT_TRUE(pacer.Sent(bytes.size(), c.asked));
    pacer.StopCame(c.stopped);
    EXPECT_FALSE(pacer.Stalled(c.stalled - milliseconds(1)));
    EXPECT_TRUE(pacer.Stalled(c.stalled));
    const Moment longAfter = c.stalled + std::chrono::hours(1);
    EXPECT_FALSE(pacer.Ready(longAfter));
    EXPECT_TRUE(pacer.Sendable(longAfter).empty());
    pacer.Answered(longAfter);
    EXPECT_FALSE(pacer.Stalled(longAfter)) << "an answer come after all";
    EXPECT_TRUE(pacer.Ready(longAfter));
  }
}

}  // namespace

TEST(PicturePacer, ATerminalThatNeverAnswersIsAskedNoMore) {
  PicturePacer pacer(true);
  pacer.NewPicture() = Picture(10);
  std::string_view bytes = pacer.Sendable(Moment{0});
  pacer.Sent(bytes.size(), Moment{0});
  ASSERT_TRUE(pacer.Ready(PicturePacer::kAnswerPatience));
  pacer.NewPicture() = Picture(10);
  bytes = pacer.Sendable(PicturePacer::kAnswerPatience);
  EXPECT_EQ(bytes, Picture(10));
  EXPECT_FALSE(pacer.Sent(bytes.size(), PicturePacer::kAnswerPatience));
}

namespace {

// A connection whose queue the link tells (LinkCarriage): the terminal
// reads `bytesPerSecond`, its machine having taken up to `window` bytes
// ahead of it (out of the queue, where the link no longer sees them), and answers each question it
// reads `lateness` after (or never).
struct CarriedLine {
  CarriedLine(double perSecond, size_t ahead, Moment late, bool answering)
      : bytesPerSecond(perSecond), window(ahead), lateness(late), answers(answering) {}
  double bytesPerSecond;
  size_t window;
  Moment lateness;
  bool answers;

  std::string sent;
  std::vector<size_t> questionsEnd;
  size_t read = 0;  // by the terminal
  double reading = 0;
  size_t questionsRead = 0;
  std::vector<Moment> answersDue;
  size_t mostAhead = 0;  // sent, not yet read by the terminal, once steady

  LinkCarriage Carriage() const {
    return {sent.size(), std::min<uint64_t>(sent.size(), read + window)};
  }
  void Take(std::string_view bytes, bool endsInQuestion) {
    sent += bytes;
    if (endsInQuestion) {
      questionsEnd.push_back(sent.size());
    }
  }
  // A millisecond of reading; how many answers arrived.
  int Carry(Moment now) {
    reading = std::min(static_cast<double>(sent.size()), reading + bytesPerSecond / 1000);
    read = static_cast<size_t>(reading);
    for (; questionsRead < questionsEnd.size() && read >= questionsEnd[questionsRead];
         ++questionsRead) {
      if (answers) {
        answersDue.push_back(now + lateness);
      }
    }
    int arrived = 0;
    while (!answersDue.empty() && answersDue.front() <= now) {
      answersDue.erase(answersDue.begin());
      ++arrived;
    }
    return arrived;
  }
};

struct CarriedRun {
  int pictures = 0;
};

// As RunThrough, the link telling its queue before each Sendable, after
// `start` bytes of questions at the start have gone ahead of the pictures.
CarriedRun RunCarried(CarriedLine& line, PicturePacer& pacer, size_t start, int seconds,
                      Moment steadyFrom) {
  CarriedRun run;
  const std::string picture = Picture(200);
  line.Take(std::string(start, 'q'), false);
  for (Moment now{0}; now < std::chrono::seconds(seconds); now += milliseconds(1)) {
    for (int n = line.Carry(now); n > 0; --n) {
      pacer.Answered(now);
    }
    pacer.Carried(line.Carriage(), now);
    if (pacer.Ready(now)) {
      pacer.NewPicture() = picture;
      ++run.pictures;
    }
    const std::string bytes(pacer.Sendable(now));
    line.Take(bytes, pacer.Sent(bytes.size(), now));
    if (now >= steadyFrom) {
      line.mostAhead = std::max(line.mostAhead, line.sent.size() - line.read);
    }
  }
  return run;
}

// At any rate, once the line is measured, little more than a quarter
// second of its bytes is on the way to the terminal, wherever it waits:
// a key's closing lines wait for no more. The questions at the start
// (the palette's, kilobytes) go ahead of the first slice, and however long
// the line takes to carry them the terminal is still taken to answer.
TEST(PicturePacer, ACarriedLineHoldsAQuarterSecondOfItsBytesAtAnyRate) {
  struct Case {
    double bytesPerSecond;
    size_t window;  // what the far end's machine takes ahead of its terminal
  };
  const Case cases[] = {{300, 4096}, {1200, 4096}, {2400, 65536}, {7000, 4096}, {100000, 65536}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.bytesPerSecond)) + " B/s, window " +
                 std::to_string(c.window));
    CarriedLine line{c.bytesPerSecond, c.window, Moment{0}, true};
    PicturePacer pacer(true);
    const CarriedRun run = RunCarried(line, pacer, 3500, 40, std::chrono::seconds(25));
    EXPECT_TRUE(pacer.Asks()) << "taken for a terminal that never answers";
    EXPECT_GT(run.pictures, 0);
    // A quarter second, a sequence that may not be cut and the question.
    const size_t most =
        std::max<size_t>(PicturePacer::kSmallestCarriedSlice, c.bytesPerSecond / 4) + 64;
    EXPECT_LE(line.mostAhead, most);
  }
}

// Where the terminal answers nothing, the queue alone holds the pictures
// back: what waits there is what the line drains in a quarter second.
TEST(PicturePacer, ACarriedLineToATerminalThatNeverAnswersIsHeldByItsQueue) {
  for (double rate : {1200.0, 7000.0, 100000.0}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(rate)) + " B/s");
    CarriedLine line{rate, 0, Moment{0}, false};
    PicturePacer pacer(true);
    const CarriedRun run = RunCarried(line, pacer, 0, 30, std::chrono::seconds(15));
    EXPECT_FALSE(pacer.Asks());
    EXPECT_GT(run.pictures, 0);
    const size_t most = std::max<size_t>(PicturePacer::kSmallestCarriedSlice, rate / 4) + 64;
    EXPECT_LE(line.mostAhead, most * 5 / 4) << "the drain is measured from a queue that waits";
  }
}

// Answers that come late whatever the slice (a long way, a slow answering
// terminal) on a fast line: the slices do not shrink towards the smallest,
// and soon a picture goes whole for each late answer.
TEST(PicturePacer, LateAnswersOnAFastCarriedLineKeepTheSlicesLarge) {
  constexpr int kSeconds = 30;
  for (int late : {300, 1200}) {
    SCOPED_TRACE(std::to_string(late) + " ms late");
    CarriedLine line{1e7, 1 << 20, milliseconds(late), true};
    PicturePacer pacer(true);
    const CarriedRun run = RunCarried(line, pacer, 0, kSeconds, Moment{0});
    EXPECT_GE(run.pictures, kSeconds * 1000 / late * 3 / 4);
  }
}

// What the queue holds decides when the next bytes may go: before the line
// is measured, no more than the first slice waits there.
TEST(PicturePacer, WhatMayGoIsWhatTheQueueHasRoomFor) {
  struct Case {
    const char* name;
    uint64_t queued;
    size_t most;  // of what may go now, less at most a sequence
    bool ready;
  };
  const size_t first = PicturePacer::kFirstCarriedSlice;
  const size_t sequence = Picture(1).size();
  const Case cases[] = {
      {"an empty queue", 0, first, true},
      {"some queued", 600, first - 600, true},
      {"a first slice's worth queued", first, 0, false},
      {"more queued", 3 * first, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PicturePacer pacer(true);
    pacer.Carried({c.queued, 0}, Moment{0});
    EXPECT_EQ(pacer.Ready(Moment{0}), c.ready);
    pacer.NewPicture() = Picture(5000);
    const size_t sendable = pacer.Sendable(Moment{0}).size();
    EXPECT_LE(sendable, c.most);
    EXPECT_GE(sendable + sequence, c.most);
  }
}

}  // namespace
