#include "frontends/record/y4m_writer.h"

#include <cmath>

namespace {

struct Yuv {
  int y, u, v;
};

// BT.601 in studio range: Y 16 to 235, U and V 16 to 240. U and V are kept
// four times over, so that a 2 x 2 block sums to the value to round.
Yuv ToYuv(const DacColor& c) {
  const double r = c.red / 63.0, g = c.green / 63.0, b = c.blue / 63.0;
  const double y = 16 + 65.481 * r + 128.553 * g + 24.966 * b;
  const double u = 128 - 37.797 * r - 74.203 * g + 112.0 * b;
  const double v = 128 + 112.0 * r - 93.786 * g - 18.214 * b;
  return Yuv{static_cast<int>(std::lround(y)), static_cast<int>(std::lround(u * 4)),
             static_cast<int>(std::lround(v * 4))};
}

}  // namespace

bool Y4mWriter::Write(const Screen& screen) {
  if (!headerWritten_) {
    // 70.086 Hz is 25,175,000 / 359,200; 70086:1000 is what players expect.
    std::fprintf(out_, "YUV4MPEG2 W%d H%d F70086:1000 Ip A%s C420jpeg\n", kScreenWidth,
                 kScreenHeight, fourByThree_ ? "5:6" : "1:1");
    headerWritten_ = true;
  }
  const IndexedPicture picture = PictureOf(screen);
  Yuv colors[kPaletteEntries];
  for (int e = 0; e < kPaletteEntries; ++e) {
    colors[e] = ToYuv(picture.palette->entry[e]);
  }
  uint8_t* luma = frame_.data();
  uint8_t* blue = luma + kFrameBufferSize;
  uint8_t* red = blue + kFrameBufferSize / 4;
  for (int i = 0; i < kFrameBufferSize; ++i) {
    luma[i] = static_cast<uint8_t>(colors[picture.pixels[i]].y);
  }
  for (int y = 0; y < kScreenHeight; y += 2) {
    const uint8_t* top = picture.pixels + y * kScreenWidth;
    const uint8_t* bottom = top + kScreenWidth;
    for (int x = 0; x < kScreenWidth; x += 2) {
      const Yuv& a = colors[top[x]];
      const Yuv& b = colors[top[x + 1]];
      const Yuv& c = colors[bottom[x]];
      const Yuv& d = colors[bottom[x + 1]];
      // Each sum is 16 times the block's mean: round it to the nearest.
      *blue++ = static_cast<uint8_t>((a.u + b.u + c.u + d.u + 8) / 16);
      *red++ = static_cast<uint8_t>((a.v + b.v + c.v + d.v + 8) / 16);
    }
  }
  return std::fputs("FRAME\n", out_) >= 0 &&
         std::fwrite(frame_.data(), 1, frame_.size(), out_) == frame_.size();
}
