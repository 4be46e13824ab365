// The emulated PC's screen as the page's canvas shows it: mode 13h's 320 x
// 200 frame, or mode 03h's 720 x 400 text screen, through the DAC's palette
// as it stands, scaled sharply to the canvas at 4:3 with black around it,
// by the same scaler and the same fitting as the window, so that the page
// shows the window's very picture. Knows nothing of the browser.
//
// It says which part of the canvas each new picture changed, so that the
// page puts only that part to the screen: on the text screen after the
// run, only the cursor's cell blinks. The two pictures the cursor blinks
// between are kept there, so that blinking scales nothing.

#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "display/emulated/emulated_pc.h"
#include "frontends/render/picture_scaler.h"

class ScreenPicture {
 public:
  // Keeps the screen's picture as it stands at the start of a retrace.
  void Take(const Screen& screen);

  // The picture in a canvas of w x h pixels (at least 1 x 1): RGBA bytes,
  // row-major, valid until the next call. Black until a picture is taken.
  const uint8_t* Canvas(int w, int h);

  // What the last call to Canvas changed in the canvas: all of it after a
  // new size, the picture's rectangle after a new palette or mode, else the
  // pixels the source's changes reach; empty (0 x 0) when nothing changed.
  PictureRect Changed() const { return changed_; }

  // The picture as taken: its size in pixels, and the palette entries.
  int SourceWidth() const { return sourceW_; }
  int SourceHeight() const { return sourceH_; }
  const uint8_t* Entries() const { return entries_.data(); }
  const PaletteSnapshot& Palette() const { return palette_; }

 private:
  int sourceW_ = kScreenWidth;
  int sourceH_ = kScreenHeight;
  std::vector<uint8_t> entries_ = std::vector<uint8_t>(kFrameBufferSize, 0);
  PaletteSnapshot palette_{};

  PictureScaler scaler_;
  int canvasW_ = 0;
  int canvasH_ = 0;
  int plannedW_ = 0;  // the source size the scaler is planned for
  int plannedH_ = 0;
  std::vector<uint8_t> canvas_;

  // The source as the canvas shows it, and the canvas part it changed.
  std::vector<uint8_t> drawnEntries_;
  PaletteSnapshot drawnPalette_{};
  bool drawn_ = false;
  bool blinks_ = false;  // the text screen, whose cursor blinks
  PictureRect changed_{0, 0, 0, 0};
  // The picture's rows and columns, as the scaler takes them from the source.
  std::vector<PictureScaler::Tap> rowTaps_;
  std::vector<PictureScaler::Tap> columnTaps_;

  // A part of the canvas as it stood for one source picture.
  struct KeptPart {
    std::vector<uint8_t> entries;
    PictureRect area{0, 0, 0, 0};
    std::vector<uint32_t> pixels;
  };
  static constexpr size_t kKeptParts = 2;  // the cursor on, and off
  std::array<KeptPart, kKeptParts> kept_;
  size_t nextKept_ = 0;
  void ForgetKept();

  void DrawWhole(const PictureRect& rect);
  PictureRect AreaReachedBy(const PictureRect& rect) const;
  void Keep(const PictureRect& area, const std::vector<uint8_t>& entries);
  bool PutKept(const PictureRect& area);
};
