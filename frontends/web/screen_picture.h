// The emulated PC's screen as the page's canvas shows it: mode 13h's 320 x
// 200 frame, or mode 03h's 720 x 400 text screen, through the DAC's palette
// as it stands, scaled sharply to the canvas at 4:3 with black around it,
// by the same scaler and the same fitting as the window, so that the page
// shows the window's very picture. Knows nothing of the browser.

#pragma once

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

  // The picture as taken: its size in pixels, and the palette entries.
  int SourceWidth() const { return sourceW_; }
  int SourceHeight() const { return sourceH_; }
  const uint8_t* Entries() const { return entries_.data(); }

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
};
