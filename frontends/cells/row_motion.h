// How far each row of the frame has moved left since the terminal's
// picture began: the bands scroll one or two pixels a column step, the
// rest stands still. Sampling each row on a lattice that moves with it
// makes a scrolled row's cells shift by whole cells, which a terminal is
// told in a few bytes (delete characters), instead of changing everywhere
// as a fixed lattice would at any size but full width.

#pragma once

#include <array>
#include <cstdint>

#include "display/display.h"

class RowMotion {
 public:
  // Forgets the motion: every row at offset 0.
  void Reset();

  // Takes the next picture's pixels and finds, for each row, the step it
  // moved by since the last one: the last row's step again if it fits
  // (a row of one colour fits any), else the smallest of 0 to 3 that does.
  // With `rowStores` (Screen::rowStores, from the same machine every
  // time), a standing row that took no store since is known unchanged
  // without a look.
  void Update(const uint8_t* pixels, const uint64_t* rowStores = nullptr);

  // Pixels row y has moved left since the reset.
  int64_t Offset(int y) const { return offset_[y]; }
  // How many of the pictures taken row y was not the same in as in the one
  // before (every row, in the first after a reset): where this and the
  // offset are as they were, so is the row.
  uint64_t Changes(int y) const { return changes_[y]; }

 private:
  void FindSteps(const uint8_t* pixels, const uint64_t* rowStores);

  std::array<uint8_t, kFrameBufferSize> previous_{};
  bool havePrevious_ = false;
  std::array<int64_t, kScreenHeight> offset_{};
  std::array<int, kScreenHeight> lastStep_{};
  std::array<uint64_t, kScreenHeight> changes_{};
  std::array<uint64_t, kScreenHeight> lastStores_{};
  bool storesKnown_ = false;  // lastStores_ holds the last picture's
};
