#include "frontends/cells/picture_pacer.h"

#include <algorithm>

namespace {

constexpr char kEscape = '\033';

// Whether a sequence starts at `at`: an ESC that is no string terminator.
bool StartsSequence(const std::string& text, size_t at) {
  return text[at] == kEscape && (at + 1 >= text.size() || text[at + 1] != '\\');
}

// Where a slice of `text` from `from` may end at most `limit` bytes on: at
// the start of a sequence, so that the question never lands inside one; a
// sequence longer than that goes whole, and nothing after it.
size_t SliceEnd(const std::string& text, size_t from, size_t limit) {
  if (text.size() - from <= limit) {
    return text.size();
  }
  for (size_t at = from + limit; at > from; --at) {
    if (StartsSequence(text, at)) {
      return at;
    }
  }
  for (size_t at = from + limit + 1; at < text.size(); ++at) {
    if (StartsSequence(text, at)) {
      return at;
    }
  }
  return text.size();
}

}  // namespace

bool PicturePacer::Ready(Moment now) const {
  if (cut_ < picture_.size() || sliceSent_ < slice_.size() || Stalled(now) || Room() == 0) {
    return false;
  }
  return !answerDue_ || now - asked_ >= Patience();
}

PicturePacer::Moment PicturePacer::Patience() const {
  if (!carried_ || questionEnd_ <= answeredEnd_) {
    return kAnswerPatience;
  }
  // The queue's drain is no measure here: what the far end takes in at
  // once may wait in its buffers.
  const double rate = answeredRate_ > 0 ? answeredRate_ : kSlowestLine / 1e6;
  const double carry = static_cast<double>(questionEnd_ - answeredEnd_) / rate;
  return kAnswerPatience +
         std::min(kLongestCarry, Moment(static_cast<Moment::rep>(std::min(carry, 1e12))));
}

std::string& PicturePacer::NewPicture() {
  if (answerDue_ && !everAnswered_) {
    asks_ = false;  // given up on, and none ever came: it never answers
  }
  Drop();
  return picture_;
}

void PicturePacer::CutSlice() {
  const size_t end = asks_ || carried_ ? SliceEnd(picture_, cut_, limit_) : picture_.size();
  slice_.assign(picture_, cut_, end - cut_);
  sliceFull_ = end < picture_.size();
  if (asks_) {
    slice_ += kQuestion;
  }
  cut_ = end;
  sliceSent_ = 0;
}

std::string_view PicturePacer::Sendable(Moment now) {
  if (answerDue_ && (now - asked_ < Patience() || Stalled(now))) {
    return {};
  }
  if (answerDue_ && !everAnswered_) {
    asks_ = false;  // it never answers this question: pictures as the pty takes them
  }
  answerDue_ = false;
  if (sliceSent_ == slice_.size()) {
    if (cut_ == picture_.size()) {
      return {};
    }
    CutSlice();
    sliceStarted_ = now;
  }
  return std::string_view(slice_).substr(sliceSent_, Room());
}

size_t PicturePacer::Room() const {
  if (!carried_) {
    return std::string::npos;
  }
  return queued_ < limit_ ? limit_ - queued_ : 0;
}

size_t PicturePacer::SliceFor(double bytesPerMicrosecond) const {
  return std::max(Smallest(), static_cast<size_t>(bytesPerMicrosecond *
                                                  static_cast<double>(kSliceTime.count())));
}

void PicturePacer::Carried(const LinkCarriage& carriage, Moment now) {
  if (!carried_) {
    carried_ = true;
    if (!measured_) {
      limit_ = kFirstCarriedSlice;
    }
    last_ = carriage;
    lastLook_ = now;
  }
  if (questionGone_) {
    questionGone_ = false;
    questionEnd_ = carriage.given;
  }
  const bool taking = carriage.had > last_.had;
  if (answerDue_ && taking && carriage.had < questionEnd_) {
    asked_ = now;  // still behind what the far end takes: no answer yet, none lost
  }
  if (queued_ > 0) {
    // The queue held bytes all this while: what went is what the line took.
    drained_ += carriage.had - last_.had;
    drainTime_ += now - lastLook_;
    if (drainTime_ >= kDrainSpan && drained_ > 0) {
      // Answers, where they come, tell the terminal's own pace.
      if (!asks_ || !everAnswered_) {
        rate_ = static_cast<double>(drained_) / static_cast<double>(drainTime_.count());
        limit_ = SliceFor(rate_);
        measured_ = true;
      }
      drained_ = 0;
      drainTime_ = Moment{0};
    }
  }
  queued_ = static_cast<size_t>(carriage.given - std::min(carriage.had, carriage.given));
  last_ = carriage;
  lastLook_ = now;
}

bool PicturePacer::Sent(size_t count, Moment now) {
  if (count == 0) {
    return false;
  }
  sliceSent_ += count;
  if (sliceSent_ < slice_.size() || !asks_) {
    return false;
  }
  answerDue_ = true;
  asked_ = now;
  asking_ = slice_.size();
  questionGone_ = true;
  return true;
}

void PicturePacer::Answered(Moment now, Moment roundTrip) {
  if (!answerDue_) {
    return;  // one given up on, come late
  }
  answerDue_ = false;
  everAnswered_ = true;
  measured_ = true;
  // What the line carried, from the slice's first byte to the answer.
  const int64_t took = std::max<int64_t>((now - sliceStarted_).count(), 1);
  if (!carried_) {
    rate_ = static_cast<double>(asking_) / static_cast<double>(took);
  } else {
    // Everything since the last answer, which the line carried meanwhile,
    // less the way there and back and the lateness of the answers
    // themselves: a slow answer on a fast line is no slow line.
    const uint64_t bytes = std::max<uint64_t>(questionEnd_ - answeredEnd_, asking_);
    const int64_t line = std::max<int64_t>(took - roundTrip.count(), 1);
    LearnLateness(bytes, line);
    const int64_t carrying = std::max(line - lateness_.count(), std::max<int64_t>(line / 8, 1));
    rate_ = static_cast<double>(bytes) / static_cast<double>(carrying);
    answeredEnd_ = questionEnd_;
    if (!sliceFull_) {
      // The picture's end, not the line, made this slice short: the line
      // carries at least as much, and its slices stay as large.
      rate_ = std::max(rate_, answeredRate_);
    }
  }
  answeredRate_ = rate_;
  limit_ = SliceFor(rate_);
}

void PicturePacer::LearnLateness(uint64_t bytes, int64_t took) {
  // Two answers to slices of clearly different sizes: the time the line
  // takes a byte is the slope between them, the lateness what is left.
  // The one compared with stays until one clearly apart from it comes.
  const bool apart = bytes >= 2 * lastBytes_ || lastBytes_ >= 2 * bytes;
  if (lastBytes_ > 0 && !apart) {
    return;
  }
  if (lastBytes_ > 0) {
    const bool larger = bytes > lastBytes_;
    const double bigBytes = static_cast<double>(larger ? bytes : lastBytes_);
    const double smallBytes = static_cast<double>(larger ? lastBytes_ : bytes);
    const double bigTook = static_cast<double>(larger ? took : lastTook_);
    const double smallTook = static_cast<double>(larger ? lastTook_ : took);
    const double perByte = std::max(0.0, (bigTook - smallTook) / (bigBytes - smallBytes));
    const double lateness = std::clamp(smallTook - smallBytes * perByte, 0.0, smallTook);
    lateness_ = Moment(static_cast<Moment::rep>(lateness));
  }
  lastBytes_ = bytes;
  lastTook_ = took;
}

void PicturePacer::StopCame(Moment now) {
  if (!stopCame_) {
    stopCame_ = true;
    stopped_ = now;
  }
}

bool PicturePacer::Stalled(Moment now) const {
  if (!stopCame_ || !answerDue_) {
    return false;
  }
  // Past either patience: a question asked after the stop would be one
  // more for the terminal to answer once the advert has gone.
  return now - std::max(asked_, stopped_) >= kPatienceAfterStop || now - asked_ >= Patience();
}

void PicturePacer::Drop() {
  picture_.clear();
  slice_.clear();
  cut_ = 0;
  sliceSent_ = 0;
  answerDue_ = false;
  questionGone_ = false;
}

std::string PicturePacer::RestOfSlice(Moment now) {
  std::string rest = slice_.substr(sliceSent_);
  if (!rest.empty()) {
    Sent(rest.size(), now);
  }
  picture_.clear();
  slice_.clear();
  cut_ = 0;
  sliceSent_ = 0;
  return rest;
}
