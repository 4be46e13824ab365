#include "frontends/web/screen_picture.h"

#include <algorithm>
#include <cstring>

#include "display/emulated/text_screen.h"

namespace {

constexpr size_t kBytesPerPixel = 4;
// RGBA in memory is a little-endian 32-bit pixel with red lowest.
constexpr PixelLayout kRgba{0, 8, 16, 0xFF000000u};
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

}  // namespace

void ScreenPicture::Take(const Screen& screen) {
  palette_ = *screen.palette;
  if (screen.mode == kTextMode && screen.textPage != nullptr && screen.font != nullptr) {
    sourceW_ = text::kDotsWide;
    sourceH_ = text::kLinesHigh;
    entries_.resize(text::kPictureSize);
    text::Render(screen.textPage, screen.font, screen.cursor, screen.retrace, entries_.data());
    return;
  }
  sourceW_ = kScreenWidth;
  sourceH_ = kScreenHeight;
  entries_.resize(kFrameBufferSize);
  if (screen.mode == kGraphicsMode) {
    std::memcpy(entries_.data(), screen.pixels, kFrameBufferSize);
  } else {
    std::fill(entries_.begin(), entries_.end(), 0);
    palette_ = PaletteSnapshot{};
  }
}

const uint8_t* ScreenPicture::Canvas(int w, int h) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  const PictureRect rect = FitPicture(w, h);
  if (w != canvasW_ || h != canvasH_) {
    canvasW_ = w;
    canvasH_ = h;
    // The bars are black once and for all; the picture covers the rest.
    canvas_.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * kBytesPerPixel);
    auto* pixels = reinterpret_cast<uint32_t*>(canvas_.data());
    std::fill_n(pixels, static_cast<size_t>(w) * static_cast<size_t>(h), kOpaqueBlack);
    plannedW_ = 0;
  }
  if (plannedW_ != sourceW_ || plannedH_ != sourceH_) {
    scaler_.Plan(rect.w, rect.h, sourceW_, sourceH_);
    plannedW_ = sourceW_;
    plannedH_ = sourceH_;
  }
  const size_t pitch = static_cast<size_t>(w) * kBytesPerPixel;
  uint8_t* origin = canvas_.data() + static_cast<size_t>(rect.y) * pitch +
                    static_cast<size_t>(rect.x) * kBytesPerPixel;
  scaler_.Draw(entries_.data(), palette_, kRgba, origin, static_cast<int>(pitch));
  return canvas_.data();
}
