#include "frontends/sdl/picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kBlendOne = 256;

uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = kBlendOne - weight;
  const uint32_t evenLanes =
      (((a & 0x00FF00FF) * keep + (b & 0x00FF00FF) * weight) >> 8) & 0x00FF00FF;
  const uint32_t oddLanes =
      (((a >> 8) & 0x00FF00FF) * keep + ((b >> 8) & 0x00FF00FF) * weight) & 0xFF00FF00;
  return evenLanes | oddLanes;
}

// A 6-bit DAC level as an 8-bit one, 63 becoming 255.
uint32_t Widen(uint8_t level) {
  return static_cast<uint32_t>((level << 2) | (level >> 4));
}

}  // namespace

PictureRect FitPicture(int windowW, int windowH) {
  int w = windowW;
  int h = w * 3 / 4;
  if (h > windowH) {
    h = windowH;
    w = h * 4 / 3;
  }
  w = std::max(w, 1);
  h = std::max(h, 1);
  return PictureRect{(windowW - w) / 2, (windowH - h) / 2, w, h};
}

std::vector<PictureScaler::Tap> PictureScaler::PlanAxis(int source, int destination) {
  const int factor = std::max(1, destination / source);
  const int enlarged = source * factor;
  std::vector<Tap> taps(static_cast<size_t>(destination));
  for (int i = 0; i < destination; ++i) {
    // The destination pixel's centre, in pixels of the whole-number enlargement.
    double p = (i + 0.5) * enlarged / destination - 0.5;
    p = std::clamp(p, 0.0, static_cast<double>(enlarged - 1));
    const int i0 = static_cast<int>(std::floor(p));
    const int i1 = std::min(i0 + 1, enlarged - 1);
    const int s0 = i0 / factor;
    const int s1 = i1 / factor;
    int weight = static_cast<int>(std::lround((p - i0) * kBlendOne));
    Tap tap{static_cast<uint16_t>(s0), static_cast<uint16_t>(s0), 0};
    if (s1 != s0 && weight >= kBlendOne) {
      tap.first = tap.second = static_cast<uint16_t>(s1);
    } else if (s1 != s0 && weight > 0) {
      tap.second = static_cast<uint16_t>(s1);
      tap.weight = static_cast<uint16_t>(weight);
    }
    taps[static_cast<size_t>(i)] = tap;
  }
  return taps;
}

void PictureScaler::Plan(int w, int h) {
  columns_ = PlanAxis(kScreenWidth, std::max(w, 1));
  rows_ = PlanAxis(kScreenHeight, std::max(h, 1));
  scaledRows_.assign(static_cast<size_t>(kScreenHeight) * columns_.size(), 0);
}

void PictureScaler::Draw(const uint8_t* pixels, const PaletteSnapshot& palette, PixelLayout layout,
                         uint8_t* target, int pitch) {
  uint32_t colour[kPaletteEntries];
  for (int e = 0; e < kPaletteEntries; ++e) {
    const DacColor& c = palette.entry[e];
    colour[e] = Widen(c.red) << layout.redShift | Widen(c.green) << layout.greenShift |
                Widen(c.blue) << layout.blueShift;
  }

  const size_t width = columns_.size();
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* source = pixels + y * kScreenWidth;
    uint32_t* scaled = scaledRows_.data() + y * width;
    for (size_t x = 0; x < width; ++x) {
      const Tap& t = columns_[x];
      const uint32_t a = colour[source[t.first]];
      scaled[x] = t.weight == 0 ? a : Blend(a, colour[source[t.second]], t.weight);
    }
  }

  for (size_t y = 0; y < rows_.size(); ++y) {
    const Tap& t = rows_[y];
    uint32_t* out = reinterpret_cast<uint32_t*>(target + y * static_cast<size_t>(pitch));
    const uint32_t* a = scaledRows_.data() + t.first * width;
    if (t.weight == 0) {
      std::memcpy(out, a, width * sizeof(uint32_t));
      continue;
    }
    const uint32_t* b = scaledRows_.data() + t.second * width;
    for (size_t x = 0; x < width; ++x) {
      out[x] = Blend(a[x], b[x], t.weight);
    }
  }
}
