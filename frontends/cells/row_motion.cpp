#include "frontends/cells/row_motion.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kLargestStep = 3;
// New lettering is painted into the last columns before the band moves:
// those are left out of the comparison.
constexpr int kComparedWidth = kScreenWidth - 2;

bool MovedBy(const uint8_t* now, const uint8_t* before, int step) {
  return std::memcmp(now, before + step, static_cast<size_t>(kComparedWidth - step)) == 0;
}

}  // namespace

void RowMotion::Reset() {
  havePrevious_ = false;
  offset_.fill(0);
  lastStep_.fill(0);
}

void RowMotion::Update(const uint8_t* pixels, const uint64_t* rowStores) {
  const bool storesKnown = storesKnown_ && rowStores != nullptr;
  storesKnown_ = rowStores != nullptr;
  if (!havePrevious_) {
    std::memcpy(previous_.data(), pixels, kFrameBufferSize);
    havePrevious_ = true;
    for (uint64_t& c : changes_) {
      ++c;
    }
  } else {
    FindSteps(pixels, storesKnown ? rowStores : nullptr);
  }
  if (rowStores != nullptr) {
    std::copy_n(rowStores, kScreenHeight, lastStores_.begin());
  }
}

void RowMotion::FindSteps(const uint8_t* pixels, const uint64_t* rowStores) {
  for (int y = 0; y < kScreenHeight; ++y) {
    if (rowStores != nullptr && lastStep_[y] == 0 && rowStores[y] == lastStores_[y]) {
      continue;  // it stood, and still does: nothing stored into it
    }
    const uint8_t* now = pixels + y * kScreenWidth;
    uint8_t* before = previous_.data() + y * kScreenWidth;
    int step = lastStep_[y];
    bool moved = MovedBy(now, before, step);
    if (!moved) {
      step = 0;
      while (step <= kLargestStep && !(moved = MovedBy(now, before, step))) {
        ++step;
      }
      if (step > kLargestStep) {
        step = 0;  // redrawn rather than moved: the lattice stays
      }
    }
    lastStep_[y] = step;
    offset_[y] += step;
    // Most rows stand still, unchanged: only the others are kept anew.
    const bool same = moved && step == 0 &&
                      std::memcmp(now + kComparedWidth, before + kComparedWidth,
                                  static_cast<size_t>(kScreenWidth - kComparedWidth)) == 0;
    if (!same) {
      std::memcpy(before, now, kScreenWidth);
      ++changes_[y];
    }
  }
}
