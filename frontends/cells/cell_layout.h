// Where the 320 x 200 picture goes in a terminal: cells of two pixel rows
// each (an upper-half block, its colour the top pixel and its background
// the bottom one) where the terminal shows UTF-8, else of one (a space on
// that colour, which any character set has), at the CRT's 4:3 shape as far
// as cells allow, scaled by nearest-neighbour sampling to the largest size
// that fits, centred.
//
// The shape comes from a cell's size in pixels where the terminal tells
// it: a picture W cells wide and H high, of cells w x h pixels, shows at
// 4:3 when W w : H h = 4 : 3. Where it does not, cells are taken to be
// twice as tall as wide, as most fonts make them.

#pragma once

#include <cstdint>
#include <vector>

struct CellShape {
  int width = 1, height = 2;  // a cell's size in pixels, or its proportions
  int pixelRows = 2;          // of the picture in each cell: 2 (half blocks) or 1
};

// No font draws a cell larger than this on a side, in pixels; a size
// beyond it is a mistake in what was told.
constexpr int kLargestCellPixels = 1024;

// The shape of `width` x `height` pixel cells, or the usual one where
// those are unknown (0) or unlikely for a terminal's cell.
CellShape ShapeOfCells(int width, int height, bool halfBlocks);

struct CellLayout {
  int columns = 0, rows = 0;      // the terminal
  int left = 0, top = 0;          // the picture's first cell, from 0
  int width = 0, height = 0;      // the picture, in cells; 0 when it does not fit
  int pixelRows = 2;              // of the picture in each cell
  std::vector<uint16_t> sourceX;  // per picture column, the frame's x
  std::vector<uint16_t> sourceY;  // per pixel row (pixelRows * height), the frame's y
};

// Below this the picture is not drawn: the terminal stays black.
constexpr int kSmallestPictureWidth = 16;  // cells
constexpr int kSmallestPictureHeight = 6;  // cells

CellLayout LayOutPicture(int columns, int rows, CellShape shape = {});
