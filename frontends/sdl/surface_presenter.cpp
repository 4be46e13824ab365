/*
 * Replan fits the picture's rectangle into the window surface and settles how pixels reach it;
 * Present follows that choice for each picture until the next Replan. Either the scaler writes
 * into the surface itself, or it writes into a staging surface that a blit converts. ReadBack
 * copies the same rectangle out again as 0xRRGGBB values.
 */
#include "frontends/sdl/surface_presenter.h"

namespace {

// Counts the zero bits below a colour mask: 0x00FF0000 gives 16. An empty mask gives 0 instead of
// looping forever.
int ShiftOf(uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

SurfacePresenter::~SurfacePresenter() {
  if (staging_ != nullptr) {
    SDL_FreeSurface(staging_);
  }
}

bool SurfacePresenter::Replan() {
  // SDL invalidates this surface when the window is resized, so it is fetched anew here and must
  // not be used past a size change.
  surface_ = SDL_GetWindowSurface(window_);
  if (surface_ == nullptr) {
    return false;
  }
  rect_ = FitWithinLimit(surface_->w, surface_->h);
  scaler_.Plan(rect_.w, rect_.h);
  const SDL_PixelFormat* f = surface_->format;
  // No mask may reach the top byte: red at 0x00FF0000 passes, red at 0xFF000000 goes through
  // staging.
  direct_ = f->BytesPerPixel == 4 && f->Rmask != 0 && f->Gmask != 0 && f->Bmask != 0 &&
            ((f->Rmask | f->Gmask | f->Bmask) & 0x00FFFFFF) == (f->Rmask | f->Gmask | f->Bmask);
  if (staging_ != nullptr) {
    SDL_FreeSurface(staging_);
    staging_ = nullptr;
  }
  if (direct_) {
    layout_ = PixelLayout{ShiftOf(f->Rmask), ShiftOf(f->Gmask), ShiftOf(f->Bmask)};
  } else {
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, rect_.w, rect_.h, 32, SDL_PIXELFORMAT_XRGB8888);
    layout_ = PixelLayout{16, 8, 0};
  }
  // Blackens the bars round the picture, which Present never draws; the flag makes the next
  // Present send them too.
  SDL_FillRect(surface_, nullptr, SDL_MapRGB(f, 0, 0, 0));
  wholeWindowDirty_ = true;
  return true;
}

void SurfacePresenter::Present(const Screen& screen) {
  const IndexedPicture picture = PictureToShow(screen);
  SDL_Surface* target = direct_ ? surface_ : staging_;
  if (target == nullptr) {
    return;
  }
  if (SDL_MUSTLOCK(target)) {
    SDL_LockSurface(target);
  }
  uint8_t* origin = static_cast<uint8_t*>(target->pixels);
  if (direct_) {
    // Staging holds the picture alone, from its own corner, so only the direct route needs the
    // offset.
    origin += rect_.y * target->pitch + rect_.x * 4;
  }
  scaler_.Draw(picture.pixels, *picture.palette, layout_, origin, target->pitch);
  if (SDL_MUSTLOCK(target)) {
    SDL_UnlockSurface(target);
  }
  SDL_Rect where{rect_.x, rect_.y, rect_.w, rect_.h};
  if (!direct_) {
    SDL_BlitSurface(staging_, nullptr, surface_, &where);
  }
  if (wholeWindowDirty_) {
    SDL_UpdateWindowSurface(window_);
    wholeWindowDirty_ = false;
  } else {
    SDL_UpdateWindowSurfaceRects(window_, &where, 1);
  }
}

std::vector<uint32_t> SurfacePresenter::ReadBack() {
  std::vector<uint32_t> pixels(static_cast<size_t>(rect_.w) * static_cast<size_t>(rect_.h));
  // After a failed Replan the rectangle is still the earlier one, so the result is that many zero
  // pixels.
  if (surface_ == nullptr) {
    return pixels;
  }
  SDL_Rect where{rect_.x, rect_.y, rect_.w, rect_.h};
  SDL_Surface* copy =
      SDL_CreateRGBSurfaceWithFormat(0, rect_.w, rect_.h, 32, SDL_PIXELFORMAT_XRGB8888);
  SDL_BlitSurface(surface_, &where, copy, nullptr);
  for (int y = 0; y < rect_.h; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(copy->pixels) + y * copy->pitch);
    for (int x = 0; x < rect_.w; ++x) {
      pixels[static_cast<size_t>(y) * rect_.w + x] = row[x] & 0xFFFFFF;
    }
  }
  SDL_FreeSurface(copy);
  return pixels;
}
