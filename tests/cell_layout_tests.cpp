#include <gtest/gtest.h>

#include "frontends/terminal/cell_layout.h"

TEST(CellLayout, TheLargest43PictureThatFitsCentredInCells) {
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
    EXPECT_EQ(l.sourceY.size(), static_cast<size_t>(2 * c.height)) << name;
  }
}

TEST(CellLayout, SamplesAreTheNearestPixelsAndStayInTheFrame) {
  const CellLayout full = LayOutPicture(320, 120);
  for (int x = 0; x < 320; ++x) {
    EXPECT_EQ(full.sourceX[x], x);
  }
  const CellLayout half = LayOutPicture(160, 60);
  EXPECT_EQ(half.sourceX.front(), 1);
  EXPECT_EQ(half.sourceX.back(), 319);
  EXPECT_EQ(half.sourceY.front(), 0);  // 120 half-rows for 200 rows: centres at 5/6 steps
  EXPECT_EQ(half.sourceY.back(), 199);
  for (size_t i = 1; i < half.sourceY.size(); ++i) {
    EXPECT_LT(half.sourceY[i - 1], half.sourceY[i]);
  }
}
