#include "frontends/cells/row_motion.h"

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

void RowMotion::Update(const uint8_t* pixels) {
  if (havePrevious_) {
    for (int y = 0; y < kScreenHeight; ++y) {
      const uint8_t* now = pixels + y * kScreenWidth;
      const uint8_t* before = previous_.data() + y * kScreenWidth;
      int step = lastStep_[y];
      if (!MovedBy(now, before, step)) {
        step = 0;
        while (step <= kLargestStep && !MovedBy(now, before, step)) {
          ++step;
        }
        if (step > kLargestStep) {
          step = 0;  // redrawn rather than moved: the lattice stays
        }
      }
      lastStep_[y] = step;
      offset_[y] += step;
    }
  }
  std::memcpy(previous_.data(), pixels, kFrameBufferSize);
  havePrevious_ = true;
}
