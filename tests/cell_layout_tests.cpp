/*
 * Checks how a picture is fitted into a terminal's character cells. LayOutPicture gives the
 * picture's size and place in cells, and for each column and pixel row the source pixel to show;
 * ShapeOfCells supplies the cell proportions it works with. The tests go from sizes with the usual
 * cell, through the sampling, to other cell shapes and the sizes that must be turned down.
 */
#include <gtest/gtest.h>

#include "frontends/cells/cell_layout.h"

TEST(CellLayout, TheLargest43PictureThatFitsCentredInCells) {
  // A usual cell holds two square half-rows. In 80 x 24, the 48 half-rows allow 48 * 4 / 3 = 64
  // columns, and the 16 left over put the picture at column 8. In 100 x 100, the 100 columns need
  // 75 half-rows, 37.5 rows, rounded to 38.
  struct Case {
    int columns, rows;
    int width, height, left, top;
  } cases[] = {
      {320, 120, 320, 120, 0, 0},    // every pixel across, 240 half-rows
      {400, 150, 320, 120, 40, 15},  // never wider than the frame
      {160, 60, 160, 60, 0, 0},
      {80, 24, 64, 24, 8, 0},  // limited by the rows
      {200, 30, 80, 30, 60, 0},
      {100, 100, 100, 38, 0, 31},  // limited by the columns (37.5 rows)
      {16, 6, 16, 6, 0, 0},        // the smallest drawn
      {15, 40, 0, 0, 0, 0},        // too narrow: nothing drawn
      {80, 5, 0, 0, 0, 0},         // too low
      {0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const CellLayout l = LayOutPicture(c.columns, c.rows);
    const std::string name = std::to_string(c.columns) + " x " + std::to_string(c.rows);
    EXPECT_EQ(l.width, c.width) << name;
    EXPECT_EQ(l.height, c.height) << name;
    EXPECT_EQ(l.left, c.left) << name;
    EXPECT_EQ(l.top, c.top) << name;
    EXPECT_EQ(l.sourceX.size(), static_cast<size_t>(c.width)) << name;
    // Two samples a row, for the upper and lower half of the cell; both lists are empty when
    // nothing is drawn.
    EXPECT_EQ(l.sourceY.size(), static_cast<size_t>(2 * c.height)) << name;
  }
}

TEST(CellLayout, SamplesAreTheNearestPixelsAndStayInTheFrame) {
  const CellLayout full = LayOutPicture(320, 120);
  for (int x = 0; x < 320; ++x) {
    EXPECT_EQ(full.sourceX[x], x);
  }
  const CellLayout half = LayOutPicture(160, 60);
  // Samples are taken at centres: column 0 of 160 has its centre at 0.5 * 320 / 160 = 1, and the
  // last at 159.5 * 2 = 319.
  EXPECT_EQ(half.sourceX.front(), 1);
  EXPECT_EQ(half.sourceX.back(), 319);
  EXPECT_EQ(half.sourceY.front(), 0);  // 120 half-rows for 200 rows: centres at 5/6 steps
  EXPECT_EQ(half.sourceY.back(), 199);
  // Each step is 5/3 of a source row, more than one, so no row may be taken twice.
  for (size_t i = 1; i < half.sourceY.size(); ++i) {
    EXPECT_LT(half.sourceY[i - 1], half.sourceY[i]);
  }
}

TEST(CellLayout, TheShapeFollowsTheCellsPixelSize) {
  struct Case {
    const char* name;
    int columns, rows;
    // Cell width, cell height, and pixel rows in a cell. For 6 x 13 cells, 160 columns are 960
    // pixels wide, which asks for 720 down, or 55 rows of 13.
    CellShape shape;
    int width, height;
  } cases[] = {
      {"the usual cells, twice as tall as wide", 80, 24, {1, 2, 2}, 64, 24},
      {"xterm's 6 x 13", 160, 60, {6, 13, 2}, 160, 55},
      {"st's 7 x 15", 160, 60, {7, 15, 2}, 160, 56},
      {"kitty's 9 x 18, as the usual", 160, 60, {9, 18, 2}, 160, 60},
      {"cells three times as tall as wide", 160, 60, {5, 15, 2}, 160, 40},
      {"square cells", 80, 25, {8, 8, 2}, 33, 25},
      {"one pixel row a cell", 80, 24, {1, 2, 1}, 64, 24},
  };
  for (const Case& c : cases) {
    const CellLayout l = LayOutPicture(c.columns, c.rows, c.shape);
    EXPECT_EQ(l.width, c.width) << c.name;
    EXPECT_EQ(l.height, c.height) << c.name;
    EXPECT_EQ(l.sourceY.size(), static_cast<size_t>(c.shape.pixelRows * c.height)) << c.name;
    // In pixels, 4:3 to within one cell down.
    const double shown = static_cast<double>(l.width * c.shape.width) / (l.height * c.shape.height);
    // How much the ratio would grow with one row fewer, which bounds the rounding error. Square
    // cells at 33 x 25 show 1.32, and 24 rows would show 1.375.
    const double oneCell =
        static_cast<double>(l.width * c.shape.width) / ((l.height - 1) * c.shape.height) - shown;
    EXPECT_NEAR(shown, 4.0 / 3.0, oneCell) << c.name;
  }
}

TEST(CellLayout, ACellsSizeTheTerminalToldOrTheUsualOne) {
  // A size is believed when the height is one to four times the width: 8 x 8 passes, 4 x 17 does
  // not, as 17 exceeds 16. Otherwise the usual 1 x 2 stands in. halfBlocks alone sets the pixel
  // rows, leaving the size as told.
  struct Case {
    const char* name;
    int width, height;
    bool halfBlocks;
    CellShape shape;
  } cases[] = {
      {"told", 6, 13, true, {6, 13, 2}},
      {"unknown", 0, 0, true, {1, 2, 2}},
      {"only one side known", 0, 17, true, {1, 2, 2}},
      {"wider than tall: not a terminal's cell", 20, 10, true, {1, 2, 2}},
      {"more than four times as tall", 4, 17, true, {1, 2, 2}},
      {"square", 8, 8, true, {8, 8, 2}},
      {"no half blocks: one pixel row a cell", 6, 13, false, {6, 13, 1}},
      {"larger than any font draws", 1100, 2200, true, {1, 2, 2}},
      {"a size that overflows four times its width", 1500000000, 1600000000, true, {1, 2, 2}},
  };
  for (const Case& c : cases) {
    const CellShape s = ShapeOfCells(c.width, c.height, c.halfBlocks);
    EXPECT_EQ(s.width, c.shape.width) << c.name;
    EXPECT_EQ(s.height, c.shape.height) << c.name;
    EXPECT_EQ(s.pixelRows, c.shape.pixelRows) << c.name;
  }
}
