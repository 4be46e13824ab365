// Where the 320 x 200 picture goes in a terminal: cells of two pixel rows
// each (an upper-half block, its colour the top pixel and its background
// the bottom one), at the CRT's 4:3 shape as far as cells allow, scaled by
// nearest-neighbour sampling to the largest size that fits, centred.
//
// A terminal cell is about twice as tall as it is wide, so each half of
// it is about square: a picture W cells wide and H high shows at 4:3 when
// W : 2H = 4 : 3.

#pragma once

#include <cstdint>
#include <vector>

struct CellLayout {
  int columns = 0, rows = 0;      // the terminal
  int left = 0, top = 0;          // the picture's first cell, from 0
  int width = 0, height = 0;      // the picture, in cells; 0 when it does not fit
  std::vector<uint16_t> sourceX;  // per picture column, the frame's x
  std::vector<uint16_t> sourceY;  // per half-cell row (2 * height), the frame's y
};

// Below this the picture is not drawn: the terminal stays black.
constexpr int kSmallestPictureWidth = 16;  // cells
constexpr int kSmallestPictureHeight = 6;  // cells

CellLayout LayOutPicture(int columns, int rows);
