#include "frontends/cells/picture_pacer.h"

#include <algorithm>

namespace {

constexpr char kEscape = '\033';

// Where a slice of `text` from `from` may end at most `limit` bytes on: at
// the start of a sequence (an ESC that is no string terminator), so that
// the question never lands inside one; the whole rest if no such place.
size_t SliceEnd(const std::string& text, size_t from, size_t limit) {
  if (text.size() - from <= limit) {
    return text.size();
  }
  for (size_t at = from + limit; at > from; --at) {
    if (text[at] == kEscape && (at + 1 >= text.size() || text[at + 1] != '\\')) {
      return at;
    }
  }
  return text.size();
}

}  // namespace

bool PicturePacer::Ready(Moment now) const {
  if (cut_ < picture_.size() || sliceSent_ < slice_.size() || Stalled(now)) {
    return false;
  }
  return !answerDue_ || now - asked_ >= kAnswerPatience;
}

std::string& PicturePacer::NewPicture() {
  if (answerDue_ && !everAnswered_) {
    asks_ = false;  // given up on, and none ever came: it never answers
  }
  Drop();
  return picture_;
}

void PicturePacer::CutSlice() {
  const size_t end = asks_ ? SliceEnd(picture_, cut_, limit_) : picture_.size();
  slice_.assign(picture_, cut_, end - cut_);
  if (asks_) {
    slice_ += kQuestion;
  }
  cut_ = end;
  sliceSent_ = 0;
}

std::string_view PicturePacer::Sendable(Moment now) {
  if (answerDue_ && (now - asked_ < kAnswerPatience || Stalled(now))) {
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
  return std::string_view(slice_).substr(sliceSent_);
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
  return true;
}

void PicturePacer::Answered(Moment now) {
  if (!answerDue_) {
    return;  // one given up on, come late
  }
  answerDue_ = false;
  everAnswered_ = true;
  // What the line carried, from the slice's first byte to the answer.
  const auto took = std::max<int64_t>((now - sliceStarted_).count(), 1);
  const double perMicrosecond = static_cast<double>(asking_) / static_cast<double>(took);
  limit_ = std::max(kSmallestSlice, static_cast<size_t>(perMicrosecond * kSliceTime.count()));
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
  return now - std::max(asked_, stopped_) >= kPatienceAfterStop || now - asked_ >= kAnswerPatience;
}

void PicturePacer::Drop() {
  picture_.clear();
  slice_.clear();
  cut_ = 0;
  sliceSent_ = 0;
  answerDue_ = false;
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
