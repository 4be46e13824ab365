// What puts the picture in the window: the window asks for a picture to be
// shown, and says when its size has changed. One per path (present_path.h).

#pragma once

#include <cstdint>
#include <vector>

#include "display/emulated/emulated_pc.h"
#include "frontends/render/indexed_picture.h"
#include "frontends/render/picture_scaler.h"

class Presenter {
 public:
  virtual ~Presenter() = default;
  // The window's size has changed, or is first known: drawn again in full
  // at the next Present. False when the window cannot be drawn in now.
  virtual bool Replan() = 0;
  // Shows one retrace's picture; text mode shows as black.
  virtual void Present(const Screen& screen) = 0;
  // Where the picture stands in the window, and its pixels as last shown
  // (0xRRGGBB, row-major), read back from where they were drawn: for the
  // tests that hold one path's picture against the other's.
  virtual PictureRect Rect() const = 0;
  virtual std::vector<uint32_t> ReadBack() = 0;
  // Whether showing a picture waits for the display's refresh, where the
  // path can.
  virtual void WaitForRefresh(bool) {}

  // The widest the picture may be drawn (its height follows, at 4:3),
  // centred in the window; 0: as wide as the window allows. For a window
  // too large to present in time. Takes effect at the next Replan.
  void LimitPictureWidth(int most) { mostWidth_ = most; }

 protected:
  // Where the picture stands in a window of this size, within the limit.
  PictureRect FitWithinLimit(int windowW, int windowH) const;

 private:
  int mostWidth_ = 0;
};

// The picture to show for a screen: mode 13h as it is, anything else black.
IndexedPicture PictureToShow(const Screen& screen);
