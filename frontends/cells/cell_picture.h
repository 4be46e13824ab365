// The terminal's picture: one cell per place of the layout, its top and
// bottom halves each a colour, and the bytes that bring a terminal from
// the picture it shows to the next one.
//
// Four ways of colouring, chosen per terminal:
// - palette: cells carry the VGA's palette indices, and the terminal's own
//   256-entry palette is redefined (OSC 4) to the DAC's colours, entry by
//   entry as they change, so the palette rotation costs a few hundred bytes
//   instead of a repaint, as on the VGA. Only right where the terminal
//   repaints cells already shown when an entry is redefined.
// - direct: cells carry 24-bit colours.
// - 256 and 16 colours: cells carry the nearest of the colours the terminal
//   has without being told (terminal_colors.h).
// Either way only cells that changed are sent; a row whose cells moved left
// as a whole (a band, sampled as row_motion.h says) is shifted by deleting
// characters at its start, and only what then differs is sent. Each
// picture is wrapped in synchronized output (mode 2026) where the terminal
// has it.

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/emulated/emulated_pc.h"
#include "frontends/cells/cell_layout.h"
#include "frontends/cells/color_mode.h"
#include "frontends/cells/row_motion.h"

// The black around the picture, as the mode names it.
uint32_t BlackIn(ColorMode mode);

struct Cell {
  uint32_t top;  // a palette index, 0xRRGGBB, or one of the terminal's own colours
  uint32_t bottom;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Samples one retrace's picture into the layout's cells, row by row, each
// row on a lattice moved with it by `motion` (nearest-neighbour sampling,
// its phase following the row); text mode shows as black.
// `cells` is the last call's result, or anything at the first call or
// after a new layout: rows that have not changed are left as they are.
// `motion` has taken every picture up to this one, this one too, as
// between calls: what it saw change is what is sampled again.
class CellSampler {
 public:
  void Sample(const Screen& screen, const CellLayout& layout, ColorMode mode,
              const RowMotion& motion, std::vector<Cell>& cells);

 private:
  std::vector<int> lattice_;  // x of lattice point j, for two frame widths; by width
  // What the last call sampled from.
  bool haveLast_ = false;
  PaletteSnapshot lastPalette_{};
  std::array<int64_t, kScreenHeight> lastOffset_{};
  std::array<uint64_t, kScreenHeight> lastChanges_{};
  int lastWidth_ = 0;
  std::vector<uint16_t> lastSourceY_;
  ColorMode lastMode_ = ColorMode::kPalette;
};

class CellEncoder {
 public:
  // `erasesInBackground`: the terminal erases (clearing, deleting
  // characters) in the background colour set, as most do; where it does
  // not (GNU screen), the black is written and rows are never shifted.
  // `paletteInOneSequence`: it takes a picture's palette entries in one
  // OSC 4, which costs fewer bytes and, in xterm, one repaint instead of
  // one an entry.
  CellEncoder(ColorMode mode, bool synchronizedOutput, bool erasesInBackground = true,
              bool paletteInOneSequence = false)
      : mode_(mode),
        synchronized_(synchronizedOutput),
        erasesInBackground_(erasesInBackground),
        oneSequence_(paletteInOneSequence),
        black_(BlackIn(mode)) {}

  // The half blocks as the PC's own characters (DFh, DCh), for a terminal
  // that shows code page 437 rather than UTF-8 (a board's caller).
  void UseCodePage437() {
    upperHalfBlock_ = "\xDF";
    lowerHalfBlock_ = "\xDC";
  }

  // Forgets what the terminal shows, its palette too: the next picture is
  // drawn whole, over a cleared screen. At the start, after a resize, and
  // coming back from a stop.
  void Reset(const CellLayout& layout);

  // Appends what turns the terminal's picture into `cells` (laid out as
  // Reset's layout says) and, in palette mode, its palette into
  // `palette`'s entries that the cells use.
  void Encode(const std::vector<Cell>& cells, const PaletteSnapshot& palette, std::string& out);

 private:
  void MoveTo(int row, int column, std::string& out);
  void SetColors(const Cell& cell, std::string& out);
  // How many of the terminal's two colours would change for these.
  int ColorChanges(uint32_t foreground, uint32_t background) const;
  void WriteCell(int row, int column, const Cell& cell, std::string& out);
  void ShiftRowIfCheaper(int row, const Cell* cells, std::string& out);
  void ClearAroundPicture(std::string& out);
  void SendPalette(const std::vector<Cell>& cells, const PaletteSnapshot& palette,
                   std::string& out);

  ColorMode mode_;
  bool synchronized_;
  bool erasesInBackground_;
  bool oneSequence_;
  uint32_t black_;
  const char* upperHalfBlock_ = "\xE2\x96\x80";  // U+2580
  const char* lowerHalfBlock_ = "\xE2\x96\x84";  // U+2584
  CellLayout layout_;
  std::vector<Cell> shown_;
  bool cleared_ = false;   // the screen has been cleared for this layout
  bool anyShown_ = false;  // shown_ holds what the terminal shows
  int cursorRow_ = -1, cursorColumn_ = -1;
  bool foregroundKnown_ = false, backgroundKnown_ = false;
  uint32_t foreground_ = 0, background_ = 0;
  // The terminal's palette entries as this encoder set them.
  DacColor sentColor_[kPaletteEntries]{};
  bool sent_[kPaletteEntries]{};
};
