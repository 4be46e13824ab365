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
