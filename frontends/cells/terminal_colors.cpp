#include "frontends/cells/terminal_colors.h"

#include <cstdlib>

namespace {

constexpr int kCubeStart = 16;   // entry of the cube's black
constexpr int kGreyStart = 232;  // entry of the grey ramp's darkest
constexpr int kGreys = 24;
constexpr uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// The PC's text-mode colours, in the terminal's order (red is 1, blue 4).
constexpr uint32_t kBasicColors[16] = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

int Red(uint32_t rgb) {
  return static_cast<int>(rgb >> 16 & 0xFF);
}
int Green(uint32_t rgb) {
  return static_cast<int>(rgb >> 8 & 0xFF);
}
int Blue(uint32_t rgb) {
  return static_cast<int>(rgb & 0xFF);
}

// Squared distance in RGB: plain, because what matters is that a stripe's
// neighbours stay apart and black stays black, not a perceptual match.
int Distance(uint32_t a, uint32_t b) {
  const int r = Red(a) - Red(b), g = Green(a) - Green(b), bl = Blue(a) - Blue(b);
  return r * r + g * g + bl * bl;
}

int NearestLevel(int value) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(kCubeLevels[i] - value) < std::abs(kCubeLevels[best] - value)) {
      best = i;
    }
  }
  return best;
}

}  // namespace

uint32_t CubeColor(uint8_t entry) {
  if (entry >= kGreyStart) {
    const uint32_t v = 8 + 10 * uint32_t{static_cast<uint8_t>(entry - kGreyStart)};
    return v << 16 | v << 8 | v;
  }
  const int i = entry < kCubeStart ? 0 : entry - kCubeStart;
  return uint32_t{kCubeLevels[i / 36]} << 16 | uint32_t{kCubeLevels[i / 6 % 6]} << 8 |
         kCubeLevels[i % 6];
}

uint8_t NearestCubeColor(uint32_t rgb) {
  // The cube's nearest point is the nearest level on each axis.
  const int cube = kCubeStart + 36 * NearestLevel(Red(rgb)) + 6 * NearestLevel(Green(rgb)) +
                   NearestLevel(Blue(rgb));
  const int mean = (Red(rgb) + Green(rgb) + Blue(rgb)) / 3;
  int grey = (mean - 8 + 5) / 10;
  grey = grey < 0 ? 0 : grey >= kGreys ? kGreys - 1 : grey;
  const int greyEntry = kGreyStart + grey;
  return static_cast<uint8_t>(Distance(rgb, CubeColor(static_cast<uint8_t>(greyEntry))) <
                                      Distance(rgb, CubeColor(static_cast<uint8_t>(cube)))
                                  ? greyEntry
                                  : cube);
}

uint32_t BasicColor(uint8_t color) {
  return kBasicColors[color & 0xF];
}

uint8_t NearestBasicColor(uint32_t rgb) {
  uint8_t best = 0;
  for (uint8_t c = 1; c < 16; ++c) {
    if (Distance(rgb, kBasicColors[c]) < Distance(rgb, kBasicColors[best])) {
      best = c;
    }
  }
  return best;
}
