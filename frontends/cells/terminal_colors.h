// The colours a terminal has without being told any: the 6 x 6 x 6 cube
// and the grey ramp of its 256 (entries 16 to 255, the same everywhere;
// entries 0 to 15 are left out, since themes change them), and the 16 of
// the PC's own text mode, which the Linux console and most terminals'
// defaults follow. Each with the nearest of them to a 24-bit colour.

#pragma once

#include <cstdint>

// 0xRRGGBB of entry 16 to 255 of the 256.
uint32_t CubeColor(uint8_t entry);
// The entry of the cube or the grey ramp nearest `rgb` (0xRRGGBB).
uint8_t NearestCubeColor(uint32_t rgb);

// 0xRRGGBB of colour 0 to 15 of the 16.
uint32_t BasicColor(uint8_t color);
uint8_t NearestBasicColor(uint32_t rgb);
