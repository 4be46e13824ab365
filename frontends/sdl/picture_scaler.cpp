/*
 * Fits a 4:3 picture into a window and scales palette indices into it as 32-bit pixels. Plan works
 * out which one or two source pixels each target column and row shows, and in what proportion.
 * Draw relies on those tables, so Plan must run before it and again when the size changes. Draw
 * turns indices into colours, blends between rows, then between columns, and streams each finished
 * line to the target.
 */
#include "frontends/sdl/picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kBlendOne = 256;

// Blends two rows of 32-bit pixels byte by byte, each channel on its own;
// written so that the compiler can do it 16 bytes at a time.
void BlendRows(const uint32_t* a, const uint32_t* b, uint32_t weight, uint32_t* out, size_t count) {
  const auto* x = reinterpret_cast<const uint8_t*>(a);
  const auto* y = reinterpret_cast<const uint8_t*>(b);
  auto* o = reinterpret_cast<uint8_t*>(out);
  const uint16_t w = static_cast<uint16_t>(weight);
  const uint16_t keep = static_cast<uint16_t>(kBlendOne - weight);
  // Weight runs from 0 to 256, so a sum is at most 255 * 256 = 65280 and fits 16 bits. 100 and 200
  // at weight 64 give (100 * 192 + 200 * 64) >> 8 = 125. Each byte is read before it is written,
  // so out may be a itself, as in Draw.
  for (size_t i = 0; i < count * 4; ++i) {
    o[i] = static_cast<uint8_t>((x[i] * keep + y[i] * w) >> 8);
  }
}

// The same with a weight for every byte.
void BlendRows(const uint32_t* a, const uint32_t* b, const uint8_t* weights, uint32_t* out,
               size_t count) {
  const auto* x = reinterpret_cast<const uint8_t*>(a);
  const auto* y = reinterpret_cast<const uint8_t*>(b);
  auto* o = reinterpret_cast<uint8_t*>(out);
  for (size_t i = 0; i < count * 4; ++i) {
    // A byte holds at most 255; PlanAxis stores a full weight of 256 as the second pixel alone,
    // with weight 0.
    const uint16_t w = weights[i];
    o[i] = static_cast<uint8_t>((x[i] * (kBlendOne - w) + y[i] * w) >> 8);
  }
}

// Copies a row to memory that will not be read again soon, bypassing the cache.
void StreamRow(const uint32_t* from, uint32_t* to, size_t count) {
#if defined(__SSE2__)
  size_t i = 0;
  // The streaming store needs a 16-byte aligned address, so up to three pixels go singly first.
  for (; i < count && (reinterpret_cast<uintptr_t>(to + i) & 15) != 0; ++i) {
    to[i] = from[i];
  }
  for (; i + 4 <= count; i += 4) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
  }
  for (; i < count; ++i) {
    to[i] = from[i];
  }
#else
  std::memcpy(to, from, count * sizeof(uint32_t));
#endif
}

void FinishStreaming() {
#if defined(__SSE2__)
  // Streamed stores are weakly ordered; the fence puts them ahead of any store that follows.
  _mm_sfence();
#endif
}

// A 6-bit DAC level as an 8-bit one, 63 becoming 255.
uint32_t Widen(uint8_t level) {
  // The top two bits fill the low two: 32 becomes 128 | 2 = 130.
  return static_cast<uint32_t>((level << 2) | (level >> 4));
}

}  // namespace

// The largest 4:3 rectangle that fits, centred: 1920 x 1080 first gives a height of 1440, too
// tall, so it becomes 1440 x 1080 at x = 240.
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

// Samples linearly from an imagined whole-number enlargement, so that only target pixels near an
// edge between two source pixels are mixed. From 320 to 800 the factor is 2 and the enlargement
// 640: target 1 falls at 0.7, inside source 0, and target 2 at 1.5, halfway between sources 0 and
// 1, weight 128.
std::vector<PictureScaler::Tap> PictureScaler::PlanAxis(int source, int destination) {
  const int factor = std::max(1, destination / source);
  const int enlarged = source * factor;
  std::vector<Tap> taps(static_cast<size_t>(destination));
  for (int i = 0; i < destination; ++i) {
    // The destination pixel's centre, in pixels of the whole-number enlargement.
    double p = (i + 0.5) * enlarged / destination - 0.5;
    // The outermost centres can fall just outside, such as -0.1 for target 0 above.
    p = std::clamp(p, 0.0, static_cast<double>(enlarged - 1));
    const int i0 = static_cast<int>(std::floor(p));
    const int i1 = std::min(i0 + 1, enlarged - 1);
    const int s0 = i0 / factor;
    const int s1 = i1 / factor;
    int weight = static_cast<int>(std::lround((p - i0) * kBlendOne));
    Tap tap{static_cast<uint16_t>(s0), static_cast<uint16_t>(s0), 0};
    // Rounding can bring the weight to 256, which is all second pixel. Stored weights are thus 0,
    // with both ends the same, or 1 to 255.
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
  width_ = std::max(w, 1);
  columns_ = PlanAxis(kScreenWidth, width_);
  rows_ = PlanAxis(kScreenHeight, std::max(h, 1));
  columnWeights_.resize(columns_.size() * 4);
  for (size_t x = 0; x < columns_.size(); ++x) {
    std::fill_n(columnWeights_.begin() + static_cast<std::ptrdiff_t>(4 * x), 4,
                static_cast<uint8_t>(std::min<int>(columns_[x].weight, 255)));
  }
  line_.resize(columns_.size());
  left_.resize(columns_.size());
  right_.resize(columns_.size());
  // Non-zero only when every column is a plain copy, which lets Draw repeat pixels instead of
  // blending: 960 wide gives 3, 800 gives 0.
  columnFactor_ = width_ % kScreenWidth == 0 ? width_ / kScreenWidth : 0;
  for (int x = 0; x < width_ && columnFactor_ != 0; ++x) {
    const Tap& t = columns_[static_cast<size_t>(x)];
    if (t.weight != 0 || t.first != x / columnFactor_) {
      columnFactor_ = 0;
    }
  }
}

namespace {

template <int kFactor>
void Repeat(const uint32_t* colours, uint32_t* out) {
  for (int x = 0; x < kScreenWidth; ++x) {
    for (int i = 0; i < kFactor; ++i) {
      out[i] = colours[x];
    }
    out += kFactor;
  }
}

// The common factors are fixed at compile time, so their inner loops can be unrolled; out needs
// room for factor * kScreenWidth pixels.
void RepeatBy(int factor, const uint32_t* colours, uint32_t* out) {
  switch (factor) {
    case 1: return Repeat<1>(colours, out);
    case 2: return Repeat<2>(colours, out);
    case 3: return Repeat<3>(colours, out);
    case 4: return Repeat<4>(colours, out);
    case 5: return Repeat<5>(colours, out);
    case 6: return Repeat<6>(colours, out);
    default:
      for (int x = 0; x < kScreenWidth; ++x) {
        std::fill_n(out, factor, colours[x]);
        out += factor;
      }
  }
}

}  // namespace

void PictureScaler::Draw(const uint8_t* pixels, const PaletteSnapshot& palette, PixelLayout layout,
                         uint8_t* target, int pitch) {
  // Indices cannot be blended, so they become colours first; BlendRows needs each channel to fill
  // a byte of its own.
  uint32_t colour[kPaletteEntries];
  for (int e = 0; e < kPaletteEntries; ++e) {
    const DacColor& c = palette.entry[e];
    colour[e] = Widen(c.red) << layout.redShift | Widen(c.green) << layout.greenShift |
                Widen(c.blue) << layout.blueShift;
  }

  // Each different row is made once, at the picture's own width first and
  // then across, in a line that stays in the cache; it is then streamed to
  // every target row that shows it (most rows repeat, at whole-number
  // enlargements), past the cache, which the target would only flood.
  uint32_t across[kScreenWidth];
  uint32_t below[kScreenWidth];
  uint32_t* line = line_.data();
  for (size_t y = 0; y < rows_.size(); ++y) {
    const Tap& r = rows_[y];
    // The line still holds the previous row's result: at 600 rows each source row is made once and
    // streamed three times.
    const bool repeat = y > 0 && r.first == rows_[y - 1].first &&
                        r.second == rows_[y - 1].second && r.weight == rows_[y - 1].weight;
    if (!repeat) {
      const uint8_t* upper = pixels + r.first * kScreenWidth;
      const uint8_t* lower = pixels + r.second * kScreenWidth;
      for (int x = 0; x < kScreenWidth; ++x) {
        across[x] = colour[upper[x]];
      }
      if (r.weight != 0) {
        for (int x = 0; x < kScreenWidth; ++x) {
          below[x] = colour[lower[x]];
        }
        BlendRows(across, below, r.weight, across, kScreenWidth);
      }
      if (columnFactor_ != 0) {
        RepeatBy(columnFactor_, across, line);
      } else {
        // Gathering the neighbours into two rows leaves the blend free of lookups; a column of
        // weight 0 has the same pixel in both and comes out unchanged.
        for (size_t x = 0; x < columns_.size(); ++x) {
          left_[x] = across[columns_[x].first];
          right_[x] = across[columns_[x].second];
        }
        BlendRows(left_.data(), right_.data(), columnWeights_.data(), line, columns_.size());
      }
    }
    StreamRow(line, reinterpret_cast<uint32_t*>(target + y * static_cast<size_t>(pitch)),
              line_.size());
  }
  FinishStreaming();
}
