#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/emulated/vga_dac.h"
#include "frontends/render/picture_scaler.h"
#include "frontends/sdl/window_size.h"

TEST(FitPicture, KeepsFourToThreeCentredWithBlackBars) {
  struct Case {
    const char* name;
    int w, h;
    PictureRect expected;
  } cases[] = {
      {"exact 4:3", 960, 720, {0, 0, 960, 720}},
      {"wide window: bars left and right", 1920, 1080, {240, 0, 1440, 1080}},
      {"tall window: bars above and below", 800, 1000, {0, 200, 800, 600}},
      {"odd sizes round down", 1001, 700, {34, 0, 933, 700}},
      {"tiny", 3, 1, {1, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    const PictureRect r = FitPicture(c.w, c.h);
    EXPECT_EQ(r.x, c.expected.x) << c.name;
    EXPECT_EQ(r.y, c.expected.y) << c.name;
    EXPECT_EQ(r.w, c.expected.w) << c.name;
    EXPECT_EQ(r.h, c.expected.h) << c.name;
  }
}

TEST(InitialWindowSize, IsTheLargestWholeMultipleThatFitsWell) {
  struct Case {
    const char* name;
    int usableW, usableH;
    WindowPixels expected;
  } cases[] = {
      {"full HD with a panel", 1920, 1050, {1280, 960}},
      {"1280 x 1024", 1280, 1024, {960, 720}},
      {"1024 x 768", 1024, 768, {640, 480}},
      {"4K", 3840, 2160, {2560, 1920}},
      {"just 320 x 240", 320, 240, {320, 240}},
      {"smaller than 320 x 240", 300, 200, {266, 199}},
  };
  for (const Case& c : cases) {
    const WindowPixels s = InitialWindowSize(c.usableW, c.usableH);
    EXPECT_EQ(s.w, c.expected.w) << c.name;
    EXPECT_EQ(s.h, c.expected.h) << c.name;
    EXPECT_LE(s.w, c.usableW) << c.name;
    EXPECT_LE(s.h, c.usableH) << c.name;
  }
}

TEST(ClampedWindowSize, KeepsEachSideWithinWhatSdlCanTake) {
  struct Case {
    const char* name;
    int w, h;
    WindowPixels expected;
  } cases[] = {
      {"an ordinary window", 960, 720, {960, 720}},
      {"the largest", 16384, 16384, {16384, 16384}},
      {"past it on both sides", 32767, 32767, {16384, 16384}},
      {"past it on one side", 40000, 300, {16384, 300}},
      {"nothing at all", 0, -5, {1, 1}},
  };
  for (const Case& c : cases) {
    const WindowPixels s = ClampedWindowSize(c.w, c.h);
    EXPECT_EQ(s.w, c.expected.w) << c.name;
    EXPECT_EQ(s.h, c.expected.h) << c.name;
    // SDL's window surface: width x height x 4 bytes, in an int.
    EXPECT_LE(static_cast<int64_t>(s.w) * s.h * 4, INT32_MAX) << c.name;
  }
}

TEST(PictureScaler, WholeMultiplesAreNearestNeighbourOnly) {
  const auto taps = PictureScaler::PlanAxis(320, 960);
  for (int i = 0; i < 960; ++i) {
    ASSERT_EQ(taps[i].first, i / 3) << i;
    ASSERT_EQ(taps[i].weight, 0) << i;
  }
}

TEST(PictureScaler, OnlyTheRemainderIsSmoothed) {
  // 200 rows to 720: enlarged 3 times to 600, then 600 to 720. Rows inside
  // a source row stay pure; only where two source rows meet is there a blend.
  const auto taps = PictureScaler::PlanAxis(200, 720);
  int blended = 0;
  for (int i = 0; i < 720; ++i) {
    const auto& t = taps[i];
    if (t.weight != 0) {
      ++blended;
      ASSERT_EQ(t.second, t.first + 1) << i;
    }
    if (i > 0) {
      ASSERT_GE(t.first, taps[i - 1].first) << i;
    }
  }
  EXPECT_EQ(taps[0].first, 0);
  EXPECT_EQ(taps[719].first, 199);
  EXPECT_GT(blended, 0);
  // Each of the 199 seams is smoothed over one enlarged row, 1.2 rows here.
  EXPECT_LE(blended, 199 * 2);
}

TEST(PictureScaler, DrawsPaletteColorsWidenedToEightBitsAtAnySize) {
  std::vector<uint8_t> pixels(kFrameBufferSize, 0);
  pixels[0] = 1;      // top-left pixel
  pixels[319] = 2;    // top-right pixel
  pixels[63999] = 3;  // bottom-right pixel
  PaletteSnapshot palette{};
  palette.entry[1] = {63, 0, 32};
  palette.entry[2] = {1, 2, 3};
  palette.entry[3] = {0, 63, 0};
  // Whole multiples, smoothed remainders, sizes below the picture's own.
  const int sizes[][2] = {{640, 400},   {960, 720}, {1000, 750},
                          {1440, 1080}, {320, 240}, {200, 150}};
  for (const auto& size : sizes) {
    const int w = size[0], h = size[1];
    PictureScaler scaler;
    scaler.Plan(w, h);
    const int pitch = w + 3;  // rows need not be packed
    std::vector<uint32_t> target(static_cast<size_t>(pitch) * h, 0xDEADBEEF);
    scaler.Draw(pixels.data(), palette, PixelLayout{16, 8, 0},
                reinterpret_cast<uint8_t*>(target.data()), pitch * 4);
    auto at = [&](int x, int y) { return target[static_cast<size_t>(y) * pitch + x]; };
    if (w >= 320 && h >= 200) {  // enlarged: the corners keep their own colours
      EXPECT_EQ(at(0, 0), 0xFF0082u) << w << "x" << h;
      EXPECT_EQ(at(w - 1, 0), 0x04080Cu) << w << "x" << h;
      EXPECT_EQ(at(w - 1, h - 1), 0x00FF00u) << w << "x" << h;
    }
    EXPECT_EQ(at(w / 2, h / 2), 0u) << w << "x" << h;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        ASSERT_NE(at(x, y), 0xDEADBEEF) << "pixel (" << x << ", " << y << ") of " << w << "x" << h;
      }
      for (int x = w; x < pitch; ++x) {
        ASSERT_EQ(at(x, y), 0xDEADBEEF) << "drew past the row at " << w << "x" << h;
      }
    }
  }
}

// Every pixel, by the taps' own definition: each row blended across from
// its two columns, then two such rows blended, each blend
// (a * (256 - weight) + b * weight) >> 8 per channel. The GPU's shader
// computes the same, so this is the picture both paths must show.
TEST(PictureScaler, EveryPixelIsTheTapsBlendTruncated) {
  std::vector<uint8_t> pixels(kFrameBufferSize);
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<uint8_t>((i * 37 + i / 320 * 11) % 256);
  }
  PaletteSnapshot palette{};
  for (int e = 0; e < kPaletteEntries; ++e) {
    palette.entry[e] = DacColor{static_cast<uint8_t>(e % 64), static_cast<uint8_t>((e * 7) % 64),
                                static_cast<uint8_t>(63 - e % 64)};
  }
  const PixelLayout layout{16, 8, 0, 0xFF000000u};
  auto channel = [](uint32_t a, uint32_t b, int weight, int shift) {
    const uint32_t x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    return ((x * (256 - weight) + y * weight) >> 8) << shift;
  };
  auto blend = [&](uint32_t a, uint32_t b, int weight) {
    return channel(a, b, weight, 0) | channel(a, b, weight, 8) | channel(a, b, weight, 16) |
           channel(a, b, weight, 24);
  };
  auto color = [&](int x, int y) {
    const DacColor& c = palette.entry[pixels[static_cast<size_t>(y) * kScreenWidth + x]];
    return DacLevelTo8Bit(c.red) << 16 | DacLevelTo8Bit(c.green) << 8 | DacLevelTo8Bit(c.blue) |
           layout.opaque;
  };
  // Whole across with seams down; seams both ways; odd widths that leave
  // a few bytes after the last 16.
  const int sizes[][2] = {{960, 720}, {1280, 960}, {1000, 750}, {1111, 555}, {333, 777}};
  for (const auto& size : sizes) {
    const int w = size[0], h = size[1];
    const auto columns = PictureScaler::PlanAxis(kScreenWidth, w);
    const auto rows = PictureScaler::PlanAxis(kScreenHeight, h);
    PictureScaler scaler;
    scaler.Plan(w, h);
    std::vector<uint32_t> target(static_cast<size_t>(w) * h);
    scaler.Draw(pixels.data(), palette, layout, reinterpret_cast<uint8_t*>(target.data()), w * 4);
    for (int y = 0; y < h; ++y) {
      const auto& r = rows[static_cast<size_t>(y)];
      for (int x = 0; x < w; ++x) {
        const auto& c = columns[static_cast<size_t>(x)];
        const uint32_t upper = blend(color(c.first, r.first), color(c.second, r.first), c.weight);
        const uint32_t lower = blend(color(c.first, r.second), color(c.second, r.second), c.weight);
        ASSERT_EQ(target[static_cast<size_t>(y) * w + x], blend(upper, lower, r.weight))
            << "pixel (" << x << ", " << y << ") at " << w << "x" << h;
      }
    }
  }
}
