/*
 * Scales a palette picture to a 32-bit target of any size, keeping pixels sharp and blending only
 * where two source pixels meet inside one target pixel. Plan works out, for each target column and
 * row, which source pixels it shows and at what weight, and sizes the buffers; it has to run
 * before Draw. Draw then colours source rows through the palette and takes one of two paths: a
 * fast one for whole-number widths, and DrawSpread for the others. Both keep the last two source
 * rows made, and write the target with stores that bypass the cache.
 */
#include "frontends/render/picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "display/emulated/vga_dac.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Weights are in 256ths, so the division is a shift by 8. Blending 100 and 200 at weight 64 gives
// (100 * 192 + 200 * 64) >> 8 = 125.
constexpr int kBlendOne = 256;

// Blends two rows of 32-bit pixels byte by byte, each channel on its own:
// (a * (256 - weight) + b * weight) >> 8, which never exceeds 16 bits.
// A seam row is blended at every picture, so it goes 16 bytes at a time
// where the processor can; the compiler leaves the byte loop scalar.
void BlendRows(const uint32_t* a, const uint32_t* b, uint32_t weight, uint32_t* out, size_t count) {
  const auto* x = reinterpret_cast<const uint8_t*>(a);
  const auto* y = reinterpret_cast<const uint8_t*>(b);
  auto* o = reinterpret_cast<uint8_t*>(out);
  const uint16_t w = static_cast<uint16_t>(weight);
  const uint16_t keep = static_cast<uint16_t>(kBlendOne - weight);
  const size_t bytes = count * 4;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i wKeep = _mm_set1_epi16(static_cast<short>(keep));
  const __m128i wTake = _mm_set1_epi16(static_cast<short>(w));
  const auto blend = [&](__m128i p, __m128i q) {
    // The sum is at most 255 * 256 = 65,280, so the low 16 bits of each product suffice. The shift
    // must be the logical one, as sums above 32,767 have the sign bit set.
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p, wKeep), _mm_mullo_epi16(q, wTake)), 8);
  };
  for (; i + 16 <= bytes; i += 16) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i));
    const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i));
    const __m128i low = blend(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero));
    const __m128i high = blend(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(q, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), _mm_packus_epi16(low, high));
  }
#endif
  // Finishes the last 4 to 12 bytes after the vector loop, or does the whole row without SSE2,
  // with the same rounding down.
  for (; i < bytes; ++i) {
    o[i] = static_cast<uint8_t>((x[i] * keep + y[i] * w) >> 8);
  }
}

// Blends four channels in two multiplications each way, two channels at a time in 16-bit lanes,
// where a product cannot carry into its neighbour. The odd channels are shifted down before
// multiplying, which leaves their results already in the high bytes, so they need no shift back.
// Rounds down as BlendRows does.
uint32_t BlendPixel(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = kBlendOne - weight;
  const uint32_t even = (((a & 0x00FF00FF) * keep + (b & 0x00FF00FF) * weight) >> 8) & 0x00FF00FF;
  const uint32_t odd =
      (((a >> 8) & 0x00FF00FF) * keep + ((b >> 8) & 0x00FF00FF) * weight) & 0xFF00FF00;
  return even | odd;
}

// Copies a row to memory that will not be read again soon, bypassing the cache.
void StreamRow(const uint32_t* from, uint32_t* to, size_t count) {
#if defined(__SSE2__)
  size_t i = 0;
  // The streaming store needs a 16-byte aligned address, so pixels are copied singly up to one:
  // two of them when the address ends in 8. The source may have any alignment.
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
  // Streaming stores are weakly ordered: the fence makes them visible before any later store, such
  // as one that hands the picture on.
  _mm_sfence();
#endif
}

}  // namespace

// The largest 4:3 rectangle centred in the window, tried at full width first. A 1920 x 1080 window
// would need 1440 rows, so the height becomes 1080, the width 1440 and the left margin 240.
// Neither side goes below 1, even for an empty window.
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

// Packs each tap into four bytes: the first index low byte first, the step to the second (0 or 1),
// and the weight. First 300, second 301 and weight 64 give 44, 1, 1, 64. The weight fits a byte
// because PlanAxis never leaves one of 256.
std::vector<uint8_t> PictureScaler::TapTexels(const std::vector<Tap>& taps) {
  std::vector<uint8_t> texels;
  texels.reserve(taps.size() * 4);
  for (const Tap& t : taps) {
    texels.push_back(static_cast<uint8_t>(t.first & 0xFF));
    texels.push_back(static_cast<uint8_t>(t.first >> 8));
    texels.push_back(static_cast<uint8_t>(t.second - t.first));
    texels.push_back(static_cast<uint8_t>(t.weight));
  }
  return texels;
}

// Maps each target pixel to one or two neighbouring source pixels, as if the source were first
// enlarged by a whole number and then resampled linearly. From 200 to 500 the factor is 2 and the
// enlargement 400: target pixel 2 falls at 2.5 * 400 / 500 - 0.5 = 1.5, between enlarged pixels 1
// and 2, which are source pixels 0 and 1, so it blends them at 128. Pixel 1 falls at 0.7, inside
// source pixel 0, and is not blended.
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
    // A fraction that rounds up to 256 is the second pixel alone. So a weight is nonzero only when
    // the two indices differ, and then it is 1 to 255.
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

void PictureScaler::Plan(int w, int h, int sourceW, int sourceH) {
  const int width = std::max(w, 1);
  sourceW_ = sourceW;
  sourceH_ = sourceH;
  const std::vector<Tap> columns = PlanAxis(sourceW_, width);
  rows_ = PlanAxis(sourceH_, std::max(h, 1));
  line_.resize(columns.size());
  blended_.resize(static_cast<size_t>(sourceW_));
  colored_.pixels.resize(2 * static_cast<size_t>(sourceW_));
  columnSource_.resize(columns.size());
  columnBlends_.clear();
  for (size_t x = 0; x < columns.size(); ++x) {
    columnSource_[x] = columns[x].first;
    if (columns[x].weight != 0) {
      columnBlends_.push_back(ColumnBlend{static_cast<uint16_t>(x), columns[x]});
    }
  }
  // Nonzero only if each source column is repeated equally often with no blending: 5 for 320 to
  // 1600, 0 for 320 to 1500. Draw chooses its path by this, and only the other path needs the
  // spread rows.
  columnFactor_ = width % sourceW_ == 0 ? width / sourceW_ : 0;
  for (int x = 0; x < width && columnFactor_ != 0; ++x) {
    const Tap& t = columns[static_cast<size_t>(x)];
    if (t.weight != 0 || t.first != x / columnFactor_) {
      columnFactor_ = 0;
    }
  }
  spread_.pixels.assign(columnFactor_ == 0 ? 2 * columns.size() : 0, 0);
}

namespace {

// Each pixel of a row of `width` `factor` times over, into `out`.
void RepeatBy(int width, int factor, const uint32_t* colors, uint32_t* out) {
  for (int x = 0; x < width; ++x) {
    std::fill_n(out, factor, colors[x]);
    out += factor;
  }
}

#if defined(__SSE2__)
// The same, 1 to 4 times over, streamed straight to a 16-byte aligned
// target four source pixels at a time (a width that is a multiple of 4);
// false for other cases.
bool StreamRepeated(int width, int factor, const uint32_t* colors, uint32_t* out) {
  // Checked before anything is written, so after a false the caller can still draw the row another
  // way.
  if ((reinterpret_cast<uintptr_t>(out) & 15) != 0 || factor < 1 || factor > 4 || width % 4 != 0) {
    return false;
  }
  auto* to = reinterpret_cast<__m128i*>(out);
  for (int x = 0; x < width; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colors + x));
    switch (factor) {
      case 1:
        _mm_stream_si128(to++, v);
        break;
      case 2:
        _mm_stream_si128(to++, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 0, 0)));
        _mm_stream_si128(to++, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 2, 2)));
        break;
      case 3:
        // Pixels 0 1 2 3 become 0 0 0 1, 1 1 2 2 and 2 3 3 3; the macro names the highest lane
        // first.
        _mm_stream_si128(to++, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0)));
        _mm_stream_si128(to++, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)));
        _mm_stream_si128(to++, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2)));
        break;
      default:
        _mm_stream_si128(to++, _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 0, 0, 0)));
        _mm_stream_si128(to++, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 1, 1)));
        _mm_stream_si128(to++, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 2, 2)));
        _mm_stream_si128(to++, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3)));
        break;
    }
  }
  return true;
}
#else
bool StreamRepeated(int, int, const uint32_t*, uint32_t*) {
  return false;
}
#endif

}  // namespace

void PictureScaler::Draw(const uint8_t* pixels, const PaletteSnapshot& palette, PixelLayout layout,
                         uint8_t* target, int pitch) {
  for (int e = 0; e < kPaletteEntries; ++e) {
    const DacColor& c = palette.entry[e];
    color_[static_cast<size_t>(e)] = DacLevelTo8Bit(c.red) << layout.redShift |
                                     DacLevelTo8Bit(c.green) << layout.greenShift |
                                     DacLevelTo8Bit(c.blue) << layout.blueShift | layout.opaque;
  }
  pixels_ = pixels;
  // Kept rows are known by number alone, so those of an earlier picture or palette must not be
  // taken for this one's.
  colored_.Forget();
  spread_.Forget();
  if (columnFactor_ == 0) {
    DrawSpread(target, pitch);
    return;
  }

  // Whole-number enlargement across: each different row is made once at
  // the picture's own width, then spread and streamed to every target row
  // that shows it (most rows repeat) past the cache, which the target would
  // only flood.
  uint32_t* blended = blended_.data();
  const uint32_t* across = nullptr;
  bool lineReady = false;
  for (size_t y = 0; y < rows_.size(); ++y) {
    const Tap& r = rows_[y];
    if (!RepeatsRowAbove(y)) {
      across = ColoredRow(r.first);
      if (r.weight != 0) {
        // The two rows are neighbours, one even and one odd, so making the second does not
        // overwrite the first.
        BlendRows(across, ColoredRow(r.second), r.weight, blended, static_cast<size_t>(sourceW_));
        across = blended;
      }
      lineReady = false;
    }
    auto* out = reinterpret_cast<uint32_t*>(target + y * static_cast<size_t>(pitch));
    // Alignment depends on the pitch, so this is decided for each row. The fallback also serves
    // factors above 4, and spreads a row into the line buffer only once however many target rows
    // show it.
    if (StreamRepeated(sourceW_, columnFactor_, across, out)) {
      continue;
    }
    if (!lineReady) {
      RepeatBy(sourceW_, columnFactor_, across, line_.data());
      lineReady = true;
    }
    StreamRow(line_.data(), out, line_.size());
  }
  FinishStreaming();
}

bool PictureScaler::RepeatsRowAbove(size_t y) const {
  // The first row never repeats, which ensures that a source row has been made before one is
  // streamed.
  return y > 0 && rows_[y].first == rows_[y - 1].first && rows_[y].second == rows_[y - 1].second &&
         rows_[y].weight == rows_[y - 1].weight;
}

// Gives a row its place by parity, displacing the one there. It is marked as made at once, so the
// caller must fill it whenever `ready` comes back false. The pointer holds good until another row
// of the same parity is placed.
uint32_t* PictureScaler::RowPair::Place(int row, size_t width, bool& ready) {
  const int place = row % 2;
  ready = made[place] == row;
  made[place] = row;
  return pixels.data() + static_cast<size_t>(place) * width;
}

const uint32_t* PictureScaler::ColoredRow(int row) {
  bool ready = false;
  uint32_t* to = colored_.Place(row, static_cast<size_t>(sourceW_), ready);
  if (!ready) {
    const uint8_t* indices = pixels_ + static_cast<size_t>(row) * static_cast<size_t>(sourceW_);
    for (int x = 0; x < sourceW_; ++x) {
      to[x] = color_[indices[x]];
    }
  }
  return to;
}

const uint32_t* PictureScaler::SpreadRow(int row) {
  const size_t width = line_.size();
  bool ready = false;
  uint32_t* to = spread_.Place(row, width, ready);
  if (!ready) {
    const uint32_t* across = ColoredRow(row);
    // Every column first takes its plain source pixel; the few that straddle two are then
    // overwritten with a blend.
    for (size_t x = 0; x < width; ++x) {
      to[x] = across[columnSource_[x]];
    }
    for (const ColumnBlend& b : columnBlends_) {
      to[b.column] = BlendPixel(across[b.tap.first], across[b.tap.second], b.tap.weight);
    }
  }
  return to;
}

void PictureScaler::DrawSpread(uint8_t* target, int pitch) {
  // Any other width: each source row is scaled across when the first
  // target row that shows it is drawn, then the target rows are made from
  // those, blending where two rows meet.
  const size_t width = line_.size();
  const uint32_t* row = nullptr;
  for (size_t y = 0; y < rows_.size(); ++y) {
    const Tap& r = rows_[y];
    if (!RepeatsRowAbove(y)) {
      row = SpreadRow(r.first);
      if (r.weight != 0) {
        // Here the line buffer holds two full-width rows blended down the picture, while a row
        // that needs no blend is streamed from where it is kept.
        BlendRows(row, SpreadRow(r.second), r.weight, line_.data(), width);
        row = line_.data();
      }
    }
    StreamRow(row, reinterpret_cast<uint32_t*>(target + y * static_cast<size_t>(pitch)), width);
  }
  FinishStreaming();
}
