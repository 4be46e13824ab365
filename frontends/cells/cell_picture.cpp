#include "frontends/cells/cell_picture.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "display/emulated/vga_dac.h"
#include "frontends/cells/terminal_colors.h"

namespace {

constexpr const char* kBeginSynchronized = "\033[?2026h";
constexpr const char* kEndSynchronized = "\033[?2026l";
// Rewriting up to this many unchanged cells costs less than moving the
// cursor past them.
constexpr int kLongestRewrite = 2;
// A row is shifted by up to this many cells at once, when that leaves
// fewer cells to send than not shifting, counting the shift itself as this
// many cells' worth of bytes.
constexpr int kLargestShift = 3;
constexpr int kShiftCostInCells = 2;

uint32_t Rgb(const DacColor& c) {
  return uint32_t{DacLevelTo8Bit(c.red)} << 16 | uint32_t{DacLevelTo8Bit(c.green)} << 8 |
         DacLevelTo8Bit(c.blue);
}

// Decimal numbers, written by hand: this runs for every cell sent, and
// printf's machinery costs more than the rest of the encoding.
void AppendNumber(std::string& out, uint32_t value) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) {
    out += digits[--n];
  }
}

void AppendHexByte(std::string& out, uint8_t value) {
  constexpr char kHex[] = "0123456789abcdef";
  out += kHex[value >> 4];
  out += kHex[value & 0xF];
}

}  // namespace

uint32_t BlackIn(ColorMode mode) {
  // The cube's black, since entry 0 of the 256 is whatever a theme made it.
  return mode == ColorMode::kCube256 ? NearestCubeColor(0) : 0;
}

void CellSampler::Sample(const Screen& screen, const CellLayout& layout, ColorMode mode,
                         const RowMotion& motion, std::vector<Cell>& cells) {
  const size_t count = static_cast<size_t>(layout.width) * layout.height;
  // What was sampled last time still stands where neither of a row's
  // source rows nor its motion changed, and, for 24-bit colours, nor the
  // palette: most of the picture, most of the time.
  const bool sameGround = haveLast_ && cells.size() == count && layout.width == lastWidth_ &&
                          layout.sourceY == lastSourceY_ && mode == lastMode_ &&
                          (mode == ColorMode::kPalette ||
                           std::memcmp(&lastPalette_, screen.palette, sizeof lastPalette_) == 0);
  haveLast_ = false;
  const uint32_t black = BlackIn(mode);
  if (screen.mode != kGraphicsMode) {
    cells.assign(count, Cell{black, black});
    return;
  }
  if (!sameGround) {
    cells.assign(count, Cell{black, black});
  }
  const int width = layout.width;
  // Cell c of a row moved left by o pixels samples lattice point c + the
  // whole cells in o, at that point's centre, where it now is. The lattice
  // repeats every frame width, so o is taken modulo that.
  if (lattice_.size() != 2 * static_cast<size_t>(width)) {
    lattice_.resize(2 * static_cast<size_t>(width));
    for (int j = 0; j < 2 * width; ++j) {
      lattice_[j] = (2 * j + 1) * kScreenWidth / (2 * width);
    }
  }
  // Each VGA colour as the mode shows it, worked out once a picture, not
  // once a sample.
  uint32_t shown[kPaletteEntries];
  for (int e = 0; e < kPaletteEntries; ++e) {
    switch (mode) {
      case ColorMode::kPalette:
        shown[e] = static_cast<uint32_t>(e);
        break;
      case ColorMode::kDirect:
        shown[e] = Rgb(screen.palette->entry[e]);
        break;
      case ColorMode::kCube256:
        shown[e] = NearestCubeColor(Rgb(screen.palette->entry[e]));
        break;
      case ColorMode::kBasic16:
        shown[e] = NearestBasicColor(Rgb(screen.palette->entry[e]));
        break;
    }
  }
  const auto color = [&](uint8_t index) -> uint32_t { return shown[index]; };
  // The motion has seen every picture, this one too: it knows which rows
  // are as they were.
  auto unchanged = [&](int y) {
    return sameGround && lastOffset_[y] == motion.Offset(y) && lastChanges_[y] == motion.Changes(y);
  };
  Cell* cell = cells.data();
  for (int row = 0; row < layout.height; ++row, cell += width) {
    // One pixel row a cell takes both halves from the same row: a cell of
    // one colour, sent as a space.
    const int topY = layout.sourceY[static_cast<size_t>(row) * layout.pixelRows];
    const int bottomY = layout.sourceY[static_cast<size_t>(row) * layout.pixelRows +
                                       static_cast<size_t>(layout.pixelRows) - 1];
    if (unchanged(topY) && unchanged(bottomY)) {
      continue;
    }
    const uint8_t* top = screen.pixels + topY * kScreenWidth;
    const uint8_t* bottom = screen.pixels + bottomY * kScreenWidth;
    const int topOffset = static_cast<int>(motion.Offset(topY) % kScreenWidth);
    const int bottomOffset = static_cast<int>(motion.Offset(bottomY) % kScreenWidth);
    const int* topLattice = lattice_.data() + topOffset * width / kScreenWidth;
    const int* bottomLattice = lattice_.data() + bottomOffset * width / kScreenWidth;
    for (int column = 0; column < width; ++column) {
      const int topX = std::clamp(topLattice[column] - topOffset, 0, kScreenWidth - 1);
      const int bottomX = std::clamp(bottomLattice[column] - bottomOffset, 0, kScreenWidth - 1);
      cell[column] = Cell{color(top[topX]), color(bottom[bottomX])};
    }
  }
  std::memcpy(&lastPalette_, screen.palette, sizeof lastPalette_);
  for (int y = 0; y < kScreenHeight; ++y) {
    lastOffset_[y] = motion.Offset(y);
    lastChanges_[y] = motion.Changes(y);
  }
  lastWidth_ = layout.width;
  lastSourceY_ = layout.sourceY;
  lastMode_ = mode;
  haveLast_ = true;
}

void CellEncoder::Reset(const CellLayout& layout) {
  layout_ = layout;
  shown_.assign(static_cast<size_t>(layout.width) * layout.height, Cell{black_, black_});
  cleared_ = false;
  anyShown_ = false;
  foregroundKnown_ = backgroundKnown_ = false;
  cursorRow_ = cursorColumn_ = -1;
  std::fill(std::begin(sent_), std::end(sent_), false);
}

void CellEncoder::MoveTo(int row, int column, std::string& out) {
  if (row == cursorRow_ && column == cursorColumn_) {
    return;
  }
  if (row == cursorRow_ && column > cursorColumn_ && cursorColumn_ >= 0) {
    // Forward along the row: CSI n C, n left out when 1.
    out += "\033[";
    if (column - cursorColumn_ > 1) {
      AppendNumber(out, static_cast<uint32_t>(column - cursorColumn_));
    }
    out += 'C';
  } else {
    // CSI row ; column H, the column left out when it is the first.
    out += "\033[";
    AppendNumber(out, static_cast<uint32_t>(layout_.top + row + 1));
    if (layout_.left + column > 0) {
      out += ';';
      AppendNumber(out, static_cast<uint32_t>(layout_.left + column + 1));
    }
    out += 'H';
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

void CellEncoder::SetColors(const Cell& cell, std::string& out) {
  // A cell of one colour is a blank on that background: its foreground
  // does not matter and is left as it is.
  const bool solid = cell.top == cell.bottom;
  const bool needForeground = !solid && (!foregroundKnown_ || foreground_ != cell.top);
  const bool needBackground = !backgroundKnown_ || background_ != cell.bottom;
  if (!needForeground && !needBackground) {
    return;
  }
  out += "\033[";
  auto color = [&](uint32_t layer, uint32_t value) {
    if (mode_ == ColorMode::kBasic16) {
      // 30 to 37 and 40 to 47, the bright ones 90 to 97 and 100 to 107.
      AppendNumber(out, (layer == 38 ? 30 : 40) + (value < 8 ? value : 60 + value - 8));
    } else if (mode_ == ColorMode::kPalette || mode_ == ColorMode::kCube256) {
      AppendNumber(out, layer);
      out += ";5;";
      AppendNumber(out, value);
    } else {
      AppendNumber(out, layer);
      out += ";2;";
      AppendNumber(out, value >> 16);
      out += ';';
      AppendNumber(out, (value >> 8) & 0xFF);
      out += ';';
      AppendNumber(out, value & 0xFF);
    }
  };
  if (needForeground) {
    color(38, cell.top);
    foreground_ = cell.top;
    foregroundKnown_ = true;
  }
  if (needBackground) {
    if (needForeground) {
      out += ';';
    }
    color(48, cell.bottom);
    background_ = cell.bottom;
    backgroundKnown_ = true;
  }
  out += 'm';
}

int CellEncoder::ColorChanges(uint32_t foreground, uint32_t background) const {
  return (foregroundKnown_ && foreground_ == foreground ? 0 : 1) +
         (backgroundKnown_ && background_ == background ? 0 : 1);
}

void CellEncoder::WriteCell(int row, int column, const Cell& cell, std::string& out) {
  // A cell of two colours is an upper half block in the top one on the
  // bottom one, or a lower half block the other way round: whichever keeps
  // more of the colours already set.
  const bool solid = cell.top == cell.bottom;
  const bool lower =
      !solid && ColorChanges(cell.bottom, cell.top) < ColorChanges(cell.top, cell.bottom);
  SetColors(lower ? Cell{cell.bottom, cell.top} : cell, out);
  out += solid ? " " : lower ? lowerHalfBlock_ : upperHalfBlock_;
  shown_[static_cast<size_t>(row) * layout_.width + column] = cell;
  ++cursorColumn_;
}

void CellEncoder::ShiftRowIfCheaper(int row, const Cell* cells, std::string& out) {
  Cell* shown = shown_.data() + static_cast<size_t>(row) * layout_.width;
  const int width = layout_.width;
  auto changedAfterShift = [&](int shift) {
    int changed = shift;  // the cells that come in at the right
    for (int c = 0; c + shift < width; ++c) {
      changed += cells[c] == shown[c + shift] ? 0 : 1;
    }
    return changed;
  };
  // Most rows stand still: those are done at once.
  if (std::memcmp(cells, shown, sizeof(Cell) * static_cast<size_t>(width)) == 0) {
    return;
  }
  int best = 0;
  int fewest = changedAfterShift(0);
  if (fewest <= kShiftCostInCells + 1) {
    return;  // no shift can send less
  }
  for (int shift = 1; shift <= kLargestShift; ++shift) {
    const int changed = changedAfterShift(shift) + kShiftCostInCells;
    if (changed < fewest) {
      best = shift;
      fewest = changed;
    }
  }
  if (best == 0) {
    return;
  }
  // Deleting characters at the picture's left edge moves the rest of the
  // terminal's line left, the black beyond the picture with it; what comes
  // in at the line's end takes the background, so black it is.
  MoveTo(row, 0, out);
  SetColors(Cell{black_, black_}, out);
  out += "\033[";
  AppendNumber(out, static_cast<uint32_t>(best));
  out += 'P';
  for (int c = 0; c < width; ++c) {
    shown[c] = c + best < width ? shown[c + best] : Cell{black_, black_};
  }
}

void CellEncoder::ClearAroundPicture(std::string& out) {
  // Cleared, the screen took the default background, not black: the black
  // is written, a space a cell, where the picture will not cover it.
  for (int row = 0; row < layout_.rows; ++row) {
    const bool inside = row >= layout_.top && row < layout_.top + layout_.height;
    out += "\033[";
    AppendNumber(out, static_cast<uint32_t>(row + 1));
    out += "H";
    const int left = inside ? layout_.left : layout_.columns;
    out.append(static_cast<size_t>(left), ' ');
    if (inside && layout_.left + layout_.width < layout_.columns) {
      out += "\033[";
      AppendNumber(out, static_cast<uint32_t>(row + 1));
      out += ';';
      AppendNumber(out, static_cast<uint32_t>(layout_.left + layout_.width + 1));
      out += 'H';
      out.append(static_cast<size_t>(layout_.columns - layout_.left - layout_.width), ' ');
    }
  }
  cursorRow_ = cursorColumn_ = -1;
}

void CellEncoder::SendPalette(const std::vector<Cell>& cells, const PaletteSnapshot& palette,
                              std::string& out) {
  bool used[kPaletteEntries]{};
  used[0] = true;  // the black around the picture
  for (const Cell& c : cells) {
    used[c.top & 0xFF] = true;
    used[c.bottom & 0xFF] = true;
  }
  bool open = false;  // one OSC 4 holding every entry so far
  for (int e = 0; e < kPaletteEntries; ++e) {
    const DacColor& c = palette.entry[e];
    if (!used[e] || (sent_[e] && sentColor_[e].red == c.red && sentColor_[e].green == c.green &&
                     sentColor_[e].blue == c.blue)) {
      continue;
    }
    if (!open) {
      out += "\033]4;";
      open = oneSequence_;
    } else {
      out += ';';
    }
    AppendNumber(out, static_cast<uint32_t>(e));
    out += ";rgb:";
    AppendHexByte(out, DacLevelTo8Bit(c.red));
    out += '/';
    AppendHexByte(out, DacLevelTo8Bit(c.green));
    out += '/';
    AppendHexByte(out, DacLevelTo8Bit(c.blue));
    if (!open) {
      out += "\033\\";
    }
    sent_[e] = true;
    sentColor_[e] = c;
  }
  if (open) {
    out += "\033\\";
  }
}

void CellEncoder::Encode(const std::vector<Cell>& cells, const PaletteSnapshot& palette,
                         std::string& out) {
  if (synchronized_) {
    out += kBeginSynchronized;
  }
  if (mode_ == ColorMode::kPalette) {
    SendPalette(cells, palette, out);
  }
  if (!cleared_) {
    // The black around the picture: entry 0, or black itself.
    out += "\033[0m";
    foregroundKnown_ = false;
    backgroundKnown_ = false;
    SetColors(Cell{black_, black_}, out);
    out += "\033[2J";
    if (!erasesInBackground_) {
      ClearAroundPicture(out);
    }
    cleared_ = true;
    foregroundKnown_ = false;
    backgroundKnown_ = false;
    cursorRow_ = cursorColumn_ = -1;
  }
  for (int row = 0; row < layout_.height; ++row) {
    const size_t base = static_cast<size_t>(row) * layout_.width;
    if (anyShown_ && erasesInBackground_) {
      ShiftRowIfCheaper(row, cells.data() + base, out);
    }
    // Most rows are as shown, the cells' colours changing only in the
    // palette: those are passed over whole.
    if (anyShown_ && std::memcmp(cells.data() + base, shown_.data() + base,
                                 sizeof(Cell) * static_cast<size_t>(layout_.width)) == 0) {
      continue;
    }
    for (int column = 0; column < layout_.width; ++column) {
      const Cell& cell = cells[base + column];
      if (anyShown_ && cell == shown_[base + column]) {
        continue;
      }
      // A short stretch of unchanged cells costs less to write again than
      // the cursor move past it.
      const int gap = column - cursorColumn_;
      if (row == cursorRow_ && gap > 0 && gap <= kLongestRewrite) {
        while (cursorColumn_ < column) {
          const int at = cursorColumn_;
          WriteCell(row, at, shown_[base + at], out);
        }
      }
      MoveTo(row, column, out);
      WriteCell(row, column, cell, out);
    }
  }
  anyShown_ = true;
  if (synchronized_) {
    out += kEndSynchronized;
  }
}
