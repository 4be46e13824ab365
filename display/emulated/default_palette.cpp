#include "display/emulated/default_palette.h"

#include <cstddef>

namespace {

constexpr DacColor kTextColors[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

constexpr uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Each ring of 24 hues runs blue, magenta, red, yellow, green, cyan and back
// to blue, through five levels from the ring's lowest to its highest.
constexpr uint8_t kRingLevels[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};

// For hue h of a ring: the level index of red, green and blue.
constexpr uint8_t kHueLevels[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
};

}  // namespace

PaletteSnapshot Mode13DefaultPalette() {
  PaletteSnapshot palette{};
  size_t e = 0;
  for (const DacColor& color : kTextColors) {
    palette.entry[e++] = color;
  }
  for (uint8_t grey : kGreys) {
    palette.entry[e++] = DacColor{grey, grey, grey};
  }
  for (const auto& levels : kRingLevels) {
    for (const auto& hue : kHueLevels) {
      palette.entry[e++] = DacColor{levels[hue[0]], levels[hue[1]], levels[hue[2]]};
    }
  }
  // The last 8 entries stay black.
  return palette;
}
