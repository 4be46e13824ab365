/*
 * Turns the emulated screen into a scaled RGBA canvas and works out which part of it changed. Take
 * copies the screen into palette entries, and Canvas then compares them with those last drawn. A
 * new size, source size or palette redraws the whole picture; otherwise only the area reached by
 * differing entries is reported as changed. In text mode that area's pixels are also kept, so that
 * a blinking cursor or text can be copied back instead of scaled again. Take must come before
 * Canvas, which needs a source size to plan with.
 */
#include "frontends/web/screen_picture.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "display/emulated/text_screen.h"

namespace {

constexpr size_t kBytesPerPixel = 4;
// RGBA in memory is a little-endian 32-bit pixel with red lowest.
constexpr PixelLayout kRgba{0, 8, 16, 0xFF000000u};
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

}  // namespace

// Copies palette and pixels, so the screen may change afterwards without touching the picture held
// here. Text mode without a page or font falls through to the blank picture at the end.
void ScreenPicture::Take(const Screen& screen) {
  palette_ = *screen.palette;
  blinks_ = screen.mode == kTextMode;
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
  // Covers size and palette only, since either can alter any pixel of the picture. Differing
  // entries are left to AreaReachedBy, which finds where they are.
  const bool sameSource = drawn_ && drawnEntries_.size() == entries_.size() &&
                          std::memcmp(&drawnPalette_, &palette_, sizeof palette_) == 0;
  const bool newSize = w != canvasW_ || h != canvasH_;
  if (newSize) {
    canvasW_ = w;
    canvasH_ = h;
    // The bars are black once and for all; the picture covers the rest.
    canvas_.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * kBytesPerPixel);
    auto* pixels = reinterpret_cast<uint32_t*>(canvas_.data());
    std::fill_n(pixels, static_cast<size_t>(w) * static_cast<size_t>(h), kOpaqueBlack);
    // No source is 0 wide after Take, so this forces a new plan below even when the source size
    // stays the same.
    plannedW_ = 0;
  }
  if (plannedW_ != sourceW_ || plannedH_ != sourceH_) {
    scaler_.Plan(rect.w, rect.h, sourceW_, sourceH_);
    // The same axes as the scaler's plan, kept so that AreaReachedBy can map source pixels to
    // canvas pixels.
    rowTaps_ = PictureScaler::PlanAxis(sourceH_, rect.h);
    columnTaps_ = PictureScaler::PlanAxis(sourceW_, rect.w);
    plannedW_ = sourceW_;
    plannedH_ = sourceH_;
    // Kept pixels hold good for one plan and one palette only; PutKept compares neither, so they
    // must go whenever either changes.
    ForgetKept();
    drawn_ = false;
  }
  if (!sameSource || !drawn_) {
    ForgetKept();
    DrawWhole(rect);
    // The bars go to the screen with a new size only: beside a wide
    // picture they are a quarter of the canvas, put for nothing at every
    // turn of the palette.
    changed_ = newSize ? PictureRect{0, 0, w, h} : rect;
    return canvas_.data();
  }
  const PictureRect area = AreaReachedBy(rect);
  if (area.w > 0 && !(blinks_ && PutKept(area))) {
    // The canvas there as it stands, then as it is to be: a blink back
    // finds the first, the next blink the second.
    if (blinks_) {
      // Must come before DrawWhole, which overwrites both these pixels and drawnEntries_.
      Keep(area, drawnEntries_);
    }
    DrawWhole(rect);
    if (blinks_) {
      Keep(area, entries_);
    }
  }
  // PutKept changes the canvas without recording the entries, so they are recorded here for the
  // next comparison.
  drawnEntries_ = entries_;
  changed_ = area;
  return canvas_.data();
}

void ScreenPicture::DrawWhole(const PictureRect& rect) {
  const size_t pitch = static_cast<size_t>(canvasW_) * kBytesPerPixel;
  // On a canvas 640 wide the pitch is 2560 bytes, so a picture at (40, 10) starts at byte 10 *
  // 2560 + 40 * 4 = 25760.
  uint8_t* origin = canvas_.data() + static_cast<size_t>(rect.y) * pitch +
                    static_cast<size_t>(rect.x) * kBytesPerPixel;
  scaler_.Draw(entries_.data(), palette_, kRgba, origin, static_cast<int>(pitch));
  drawnEntries_ = entries_;
  drawnPalette_ = palette_;
  drawn_ = true;
}

namespace {

// The destination pixels along one axis whose taps reach source pixels
// first to last: [begin, end), empty when none do.
std::pair<int, int> Reached(const std::vector<PictureScaler::Tap>& taps, int first, int last) {
  int begin = -1;
  int end = -1;
  for (size_t i = 0; i < taps.size(); ++i) {
    const PictureScaler::Tap& t = taps[i];
    // The second source pixel counts only when it has weight; with weight 0 it adds nothing to the
    // result.
    const bool reaches = (t.first >= first && t.first <= last) ||
                         (t.weight != 0 && t.second >= first && t.second <= last);
    if (reaches) {
      begin = begin < 0 ? static_cast<int>(i) : begin;
      end = static_cast<int>(i) + 1;
    }
  }
  return {std::max(begin, 0), std::max(end, 0)};
}

}  // namespace

PictureRect ScreenPicture::AreaReachedBy(const PictureRect& rect) const {
  // The box of source pixels that differ from those drawn.
  int left = sourceW_;
  int right = -1;
  int top = sourceH_;
  int bottom = -1;
  for (int y = 0; y < sourceH_; ++y) {
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(sourceW_);
    if (std::memcmp(&entries_[row], &drawnEntries_[row], static_cast<size_t>(sourceW_)) == 0) {
      continue;
    }
    top = std::min(top, y);
    bottom = y;
    for (int x = 0; x < sourceW_; ++x) {
      if (entries_[row + static_cast<size_t>(x)] != drawnEntries_[row + static_cast<size_t>(x)]) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  if (bottom < 0) {
    return PictureRect{0, 0, 0, 0};
  }
  const auto [x0, x1] = Reached(columnTaps_, left, right);
  const auto [y0, y1] = Reached(rowTaps_, top, bottom);
  return PictureRect{rect.x + x0, rect.y + y0, x1 - x0, y1 - y0};
}

// An empty area is enough to retire a part, since PutKept is called only with a width above 0.
void ScreenPicture::ForgetKept() {
  for (KeptPart& part : kept_) {
    part.area = PictureRect{0, 0, 0, 0};
  }
}

// The slots are used in turn, the oldest giving way. The entries are those the canvas shows at
// this moment, which the caller must ensure.
void ScreenPicture::Keep(const PictureRect& area, const std::vector<uint8_t>& entries) {
  KeptPart& part = kept_[nextKept_];
  nextKept_ = (nextKept_ + 1) % kKeptParts;
  part.entries = entries;
  part.area = area;
  part.pixels.resize(static_cast<size_t>(area.w) * static_cast<size_t>(area.h));
  const auto* canvas = reinterpret_cast<const uint32_t*>(canvas_.data());
  for (int y = 0; y < area.h; ++y) {
    std::memcpy(&part.pixels[static_cast<size_t>(y) * static_cast<size_t>(area.w)],
                &canvas[static_cast<size_t>(area.y + y) * static_cast<size_t>(canvasW_) +
                        static_cast<size_t>(area.x)],
                static_cast<size_t>(area.w) * sizeof(uint32_t));
  }
}

bool ScreenPicture::PutKept(const PictureRect& area) {
  for (const KeptPart& part : kept_) {
    // The whole source must match, not just the box, for the kept pixels to be the right ones; the
    // area is compared first because it is cheaper.
    if (part.area.x != area.x || part.area.y != area.y || part.area.w != area.w ||
        part.area.h != area.h || part.entries != entries_) {
      continue;
    }
    auto* canvas = reinterpret_cast<uint32_t*>(canvas_.data());
    for (int y = 0; y < area.h; ++y) {
      std::memcpy(&canvas[static_cast<size_t>(area.y + y) * static_cast<size_t>(canvasW_) +
                          static_cast<size_t>(area.x)],
                  &part.pixels[static_cast<size_t>(y) * static_cast<size_t>(area.w)],
                  static_cast<size_t>(area.w) * sizeof(uint32_t));
    }
    return true;
  }
  return false;
}
