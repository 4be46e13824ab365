// The terminal's picture checked the way a person sees it: the encoder's
// bytes are played into a small model of a terminal (cursor moves, colours,
// the palette, half blocks), and what the model shows must be the emulated
// PC's frame sampled at the cells.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "advert/advert.h"
#include "display/emulated/vga_dac.h"
#include "frontends/cells/cell_picture.h"
#include "frontends/cells/terminal_colors.h"
#include "frontends/steps/column_steps.h"
#include "machine_fixture.h"

namespace {

// Just what the encoder uses of a terminal.
class TerminalModel {
 public:
  // With `standardColors`, the palette every terminal starts with; else
  // one that is none of the advert's colours, so that only entries the
  // encoder defined show right.
  // Without `erasesInBackground`, erased cells take the default colours,
  // as in GNU screen, not the background set.
  TerminalModel(int columns, int rows, bool standardColors = false, bool erasesInBackground = true)
      : columns_(columns), rows_(rows), cells_(columns * rows), bce_(erasesInBackground) {
    for (int i = 0; i < 256; ++i) {
      palette_[i] = !standardColors ? 0x123456
                    : i < 16        ? BasicColor(static_cast<uint8_t>(i))
                                    : CubeColor(static_cast<uint8_t>(i));
    }
  }

  void Play(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == '\033' && bytes[i + 1] == '[') {
        size_t end = i + 2;
        while (!(bytes[end] >= 0x40 && bytes[end] <= 0x7E))
          ++end;
        Csi(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
      } else if (bytes[i] == '\033' && bytes[i + 1] == ']') {
        const size_t end = bytes.find("\033\\", i);
        Osc(bytes.substr(i + 2, end - i - 2));
        i = end + 2;
      } else if (bytes.compare(i, 3, "\xE2\x96\x80") == 0) {
        Put(true);
        i += 3;
      } else if (bytes.compare(i, 3, "\xE2\x96\x84") == 0) {
        Put(true, true);
        i += 3;
      } else if (bytes[i] == ' ') {
        Put(false);
        ++i;
      } else {
        ADD_FAILURE() << "unexpected byte " << int(bytes[i]) << " at " << i;
        return;
      }
    }
  }

  // The colour a person sees in the top or bottom half of a cell.
  uint32_t Seen(int column, int row, bool top) const {
    const Shown& s = cells_[row * columns_ + column];
    const Color& c = (s.half && top != s.lower) ? s.fg : s.bg;
    return c.indexed ? palette_[c.value] : c.value;
  }

 private:
  struct Color {
    bool indexed = false;
    uint32_t value = 0xABCDEF;
  };
  struct Shown {
    bool half = false;  // a half block, upper unless `lower`
    Color fg, bg;
    bool lower = false;
  };

  void Csi(const std::string& params, char final) {
    std::vector<int> p;
    for (size_t at = 0; at <= params.size();) {
      const size_t next = params.find(';', at);
      p.push_back(std::atoi(params.substr(at, next - at).c_str()));
      if (next == std::string::npos)
        break;
      at = next + 1;
    }
    if (final == 'H') {
      row_ = std::max(p[0], 1) - 1;  // a missing or 0 parameter is 1
      column_ = p.size() > 1 ? std::max(p[1], 1) - 1 : 0;
    } else if (final == 'C') {
      column_ += std::max(p[0], 1);
    } else if (final == 'P') {
      // Delete characters: the rest of the line moves left, blanks in the
      // background colour come in at its end.
      const int n = p[0] == 0 ? 1 : p[0];
      Shown* line = &cells_[row_ * columns_];
      for (int c = column_; c < columns_; ++c) {
        line[c] = c + n < columns_ ? line[c + n] : Erased();
      }
    } else if (final == 'J') {
      for (Shown& s : cells_)
        s = Erased();
    } else if (final == 'm') {
      for (size_t k = 0; k < p.size(); ++k) {
        if (p[k] == 0) {
          fg_ = bg_ = Color{};
        } else if ((p[k] >= 30 && p[k] <= 37) || (p[k] >= 90 && p[k] <= 97)) {
          fg_ = Color{true, static_cast<uint32_t>(p[k] >= 90 ? p[k] - 90 + 8 : p[k] - 30)};
        } else if ((p[k] >= 40 && p[k] <= 47) || (p[k] >= 100 && p[k] <= 107)) {
          bg_ = Color{true, static_cast<uint32_t>(p[k] >= 100 ? p[k] - 100 + 8 : p[k] - 40)};
        } else if (p[k] == 38 || p[k] == 48) {
          Color& c = p[k] == 38 ? fg_ : bg_;
          if (p[k + 1] == 5) {
            c = Color{true, static_cast<uint32_t>(p[k + 2])};
            k += 2;
          } else {
            c = Color{false, static_cast<uint32_t>(p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4])};
            k += 4;
          }
        }
      }
    }
  }

  // OSC 4 ; entry ; rgb:rr/gg/bb, the pair repeated as often as wanted.
  void Osc(const std::string& text) {
    if (text.rfind("4;", 0) != 0)
      return;
    for (size_t at = 2; at < text.size();) {
      const size_t semi = text.find(';', at);
      const int entry = std::atoi(text.substr(at, semi - at).c_str());
      const std::string rgb = text.substr(semi + 1, 12);
      palette_[entry] =
          static_cast<uint32_t>(std::strtoul(rgb.substr(4, 2).c_str(), nullptr, 16) << 16 |
                                std::strtoul(rgb.substr(7, 2).c_str(), nullptr, 16) << 8 |
                                std::strtoul(rgb.substr(10, 2).c_str(), nullptr, 16));
      at = semi + 1 + 13;  // past the colour and its ';'
    }
  }

  Shown Erased() const { return bce_ ? Shown{false, fg_, bg_} : Shown{}; }

  void Put(bool half, bool lower = false) {
    ASSERT_LT(column_, columns_);
    ASSERT_LT(row_, rows_);
    cells_[row_ * columns_ + column_] = Shown{half, fg_, bg_, lower};
    ++column_;
  }

  int columns_, rows_;
  std::vector<Shown> cells_;
  uint32_t palette_[256];
  Color fg_, bg_;
  int row_ = 0, column_ = 0;
  bool bce_;
};

uint32_t Rgb(const DacColor& c) {
  return uint32_t{DacLevelTo8Bit(c.red)} << 16 | uint32_t{DacLevelTo8Bit(c.green)} << 8 |
         DacLevelTo8Bit(c.blue);
}

// A colouring, and the picture's pixel rows a cell: 2 in half blocks, 1 in
// coloured spaces where the terminal cannot show UTF-8.
struct Picturing {
  const char* name;
  ColorMode mode;
  int pixelRows;
  bool erasesInBackground = true;
  bool paletteInOneSequence = false;
  // A picture every this many retraces, as for a terminal that takes no
  // more: the rows that changed in between must be sampled anew.
  int everyNth = 1;
};

class CellPicture : public MachineTest, public ::testing::WithParamInterface<Picturing> {};

}  // namespace

TEST_P(CellPicture, WhatTheTerminalShowsIsTheFrameSampledAtTheCells) {
  const ColorMode mode = GetParam().mode;
  const int pixelRows = GetParam().pixelRows;
  const bool erases = GetParam().erasesInBackground;
  const bool oneSequence = GetParam().paletteInOneSequence;
  const uint64_t everyNth = static_cast<uint64_t>(GetParam().everyNth);
  const int columns = 100, rows = 40;  // 100 x 38 cells, centred, black above and below
  const CellLayout layout = LayOutPicture(columns, rows, CellShape{1, 2, pixelRows});
  CellEncoder encoder(mode, true, erases, oneSequence);
  encoder.Reset(layout);
  TerminalModel terminal(columns, rows, mode != ColorMode::kPalette, erases);
  // A colour of the frame as the mode shows it.
  const auto asShown = [mode](uint32_t rgb) {
    switch (mode) {
      case ColorMode::kCube256:
        return CubeColor(NearestCubeColor(rgb));
      case ColorMode::kBasic16:
        return BasicColor(NearestBasicColor(rgb));
      default:
        return rgb;
    }
  };
  std::vector<Cell> cells;
  RowMotion motion;
  CellSampler sampler;
  int checked = 0;
  pc.SetRetraceObserver([&](const Screen& screen) {
    std::string bytes;
    motion.Update(screen.pixels, screen.rowStores);
    if (screen.retrace % everyNth != 0) {
      return;
    }
    sampler.Sample(screen, layout, mode, motion, cells);
    encoder.Encode(cells, *screen.palette, bytes);
    terminal.Play(bytes);
    if (pixelRows == 1) {
      ASSERT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char b) { return b >= 0; }))
          << "a byte outside ASCII, which not every character set has";
    }
    // Every few retraces through the fade-in and the scrolling, compare.
    const uint64_t checkEvery = std::max<uint64_t>(37 / everyNth, 5);
    if (screen.retrace / everyNth % checkEvery != 5 % checkEvery || screen.mode != kGraphicsMode) {
      return;
    }
    ++checked;
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        const bool inside = column >= layout.left && column < layout.left + layout.width &&
                            row >= layout.top && row < layout.top + layout.height;
        for (bool top : {true, false}) {
          uint32_t expected = 0;  // black around the picture
          if (inside) {
            const Cell& cell = cells[(row - layout.top) * layout.width + (column - layout.left)];
            const uint32_t sampled = top ? cell.top : cell.bottom;
            switch (mode) {
              case ColorMode::kPalette:
                expected = Rgb(screen.palette->entry[sampled]);
                break;
              case ColorMode::kDirect:
                expected = sampled;
                break;
              case ColorMode::kCube256:
                expected = CubeColor(static_cast<uint8_t>(sampled));
                break;
              case ColorMode::kBasic16:
                expected = BasicColor(static_cast<uint8_t>(sampled));
                break;
            }
            // The sample is the frame's pixel nearest the cell's place, up
            // to the phase of a moving row: within one cell of it.
            const int y =
                layout.sourceY[pixelRows * (row - layout.top) + (top ? 0 : pixelRows - 1)];
            const int x = layout.sourceX[column - layout.left];
            const int cellWidth = (kScreenWidth + layout.width - 1) / layout.width;
            bool near = false;
            for (int dx = -cellWidth; dx <= cellWidth && !near; ++dx) {
              const int at = std::clamp(x + dx, 0, kScreenWidth - 1);
              near = asShown(Rgb(screen.palette->entry[screen.pixels[y * kScreenWidth + at]])) ==
                     expected;
            }
            ASSERT_TRUE(near) << "cell " << column << "," << row << " shows a colour from afar";
          }
          ASSERT_EQ(terminal.Seen(column, row, top), expected)
              << "retrace " << screen.retrace << ", cell " << column << "," << row
              << (top ? " top" : " bottom");
        }
      }
    }
  });
  StartAdvert();
  PressKeyAtColumnStep(pc, 400);
  ScrollUntilKey();
  EXPECT_GT(checked, 10);
}

INSTANTIATE_TEST_SUITE_P(
    EveryColoring, CellPicture,
    ::testing::Values(
        Picturing{"Palette", ColorMode::kPalette, 2}, Picturing{"Direct", ColorMode::kDirect, 2},
        Picturing{"Cube256", ColorMode::kCube256, 2}, Picturing{"Basic16", ColorMode::kBasic16, 2},
        Picturing{"PaletteInSpaces", ColorMode::kPalette, 1},
        Picturing{"DirectInSpaces", ColorMode::kDirect, 1},
        Picturing{"Cube256ErasingInDefaultColours", ColorMode::kCube256, 2, false},
        Picturing{"PaletteInOneSequence", ColorMode::kPalette, 2, true, true},
        Picturing{"PaletteEveryThirdRetrace", ColorMode::kPalette, 2, true, false, 3},
        Picturing{"DirectEverySeventhRetrace", ColorMode::kDirect, 2, true, false, 7}),
    [](const auto& info) { return info.param.name; });

TEST(CellEncoder, SendsOnlyWhatChanged) {
  const CellLayout layout = LayOutPicture(40, 15);
  CellEncoder encoder(ColorMode::kPalette, false);
  encoder.Reset(layout);
  std::vector<Cell> cells(static_cast<size_t>(layout.width) * layout.height, Cell{27, 28});
  PaletteSnapshot palette{};
  palette.entry[27] = {0, 0, 63};
  palette.entry[28] = {3, 0, 60};
  std::string first;
  encoder.Encode(cells, palette, first);
  std::string same;
  encoder.Encode(cells, palette, same);
  EXPECT_EQ(same, "") << "nothing changed, nothing sent";
  palette.entry[28] = {6, 0, 57};
  std::string recolored;
  encoder.Encode(cells, palette, recolored);
  EXPECT_EQ(recolored, "\033]4;28;rgb:18/00/e7\033\\") << "a palette change is one redefinition";
  cells[5] = Cell{30, 30};
  std::string one;
  encoder.Encode(cells, palette, one);
  EXPECT_NE(one.find("\033[1;6H"), std::string::npos) << one;  // the cursor to that cell only
  EXPECT_LT(one.size(), 60u) << one;
}

TEST(RowMotion, FindsEachRowsStepAndRowsThatStandKeepTheFixedLattice) {
  std::vector<uint8_t> frame(kFrameBufferSize);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      frame[y * kScreenWidth + x] = static_cast<uint8_t>(x * 7 + y);
    }
  }
  RowMotion motion;
  motion.Update(frame.data());
  // Row 10 moves left two pixels, row 20 one, the rest stand.
  for (int step = 0; step < 3; ++step) {
    for (auto [y, by] : {std::pair{10, 2}, std::pair{20, 1}}) {
      uint8_t* row = frame.data() + y * kScreenWidth;
      std::copy(row + by, row + kScreenWidth, row);
    }
    motion.Update(frame.data());
  }
  EXPECT_EQ(motion.Offset(10), 6);
  EXPECT_EQ(motion.Offset(20), 3);
  EXPECT_EQ(motion.Offset(30), 0);

  // A standing row samples exactly the layout's pixels.
  const CellLayout layout = LayOutPicture(160, 60);
  PaletteSnapshot palette{};
  const Screen screen{0, 0, kGraphicsMode, frame.data(), &palette};
  std::vector<Cell> cells;
  CellSampler().Sample(screen, layout, ColorMode::kPalette, motion, cells);
  for (int c = 0; c < layout.width; ++c) {
    EXPECT_EQ(cells[c].top, frame[layout.sourceY[0] * kScreenWidth + layout.sourceX[c]]) << c;
  }
}

TEST(CellSampler, SamplesAnewARowRedrawnInPlaceBetweenPictures) {
  std::vector<uint8_t> frame(kFrameBufferSize, 5);
  const CellLayout layout = LayOutPicture(80, 25);
  PaletteSnapshot palette{};
  const Screen screen{0, 0, kGraphicsMode, frame.data(), &palette};
  RowMotion motion;
  CellSampler sampler;
  std::vector<Cell> cells;
  motion.Update(frame.data());
  sampler.Sample(screen, layout, ColorMode::kPalette, motion, cells);
  // The first cell row's top row is redrawn where it stands, in a
  // retrace that gets no picture; the next one, unchanged, gets one.
  const int y = layout.sourceY[0];
  std::fill_n(frame.begin() + y * kScreenWidth, kScreenWidth, uint8_t{9});
  motion.Update(frame.data());
  motion.Update(frame.data());
  EXPECT_EQ(motion.Offset(y), 0);
  sampler.Sample(screen, layout, ColorMode::kPalette, motion, cells);
  for (int c = 0; c < layout.width; ++c) {
    ASSERT_EQ(cells[c], (Cell{9, 5})) << "cell " << c;
  }
}

using RowMotionOfTheAdvert = MachineTest;

TEST_F(RowMotionOfTheAdvert, FindsTheSameStepsByTheMachinesStoresAsByLooking) {
  RowMotion byStores, byLooking;
  int retraces = 0;
  pc.SetRetraceObserver([&](const Screen& screen) {
    ++retraces;
    byStores.Update(screen.pixels, screen.rowStores);
    byLooking.Update(screen.pixels);
    for (int y = 0; y < kScreenHeight; ++y) {
      ASSERT_EQ(byStores.Offset(y), byLooking.Offset(y))
          << "retrace " << screen.retrace << ", row " << y;
      ASSERT_EQ(byStores.Changes(y), byLooking.Changes(y))
          << "retrace " << screen.retrace << ", row " << y;
    }
  });
  StartAdvert();
  PressKeyAtColumnStep(pc, 400);
  ScrollUntilKey();
  EXPECT_GT(retraces, 400);
}
