#include "frontends/web/screen_picture.h"

#include "display/emulated/text_screen.h"
#include "display/emulated/vga_dac.h"

namespace {

constexpr uint8_t kOpaque = 0xFF;

void Colour(const uint8_t* entries, uint32_t count, const PaletteSnapshot& palette, uint8_t* rgba) {
  uint8_t lookup[kPaletteEntries][4];
  for (int e = 0; e < kPaletteEntries; ++e) {
    lookup[e][0] = DacLevelTo8Bit(palette.entry[e].red);
    lookup[e][1] = DacLevelTo8Bit(palette.entry[e].green);
    lookup[e][2] = DacLevelTo8Bit(palette.entry[e].blue);
    lookup[e][3] = kOpaque;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* c = lookup[entries[i]];
    rgba[4 * i] = c[0];
    rgba[4 * i + 1] = c[1];
    rgba[4 * i + 2] = c[2];
    rgba[4 * i + 3] = c[3];
  }
}

}  // namespace

void ScreenPicture::Draw(const Screen& screen) {
  const bool text = screen.mode == kTextMode && screen.textPage != nullptr && screen.font;
  width_ = text ? text::kDotsWide : kScreenWidth;
  height_ = text ? text::kLinesHigh : kScreenHeight;
  const uint32_t count = static_cast<uint32_t>(width_) * static_cast<uint32_t>(height_);
  rgba_.resize(4 * count);
  const uint8_t* entries = screen.pixels;
  if (text) {
    textDots_.resize(count);
    text::Render(screen.textPage, screen.font, screen.cursor, screen.retrace, textDots_.data());
    entries = textDots_.data();
  }
  Colour(entries, count, *screen.palette, rgba_.data());
}
