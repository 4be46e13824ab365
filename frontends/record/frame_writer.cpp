/*
 * Turns a Screen into one indexed picture, whatever its mode, and picks the writer for the chosen
 * output format. Graphics pixels are passed on by pointer, while the text screen is rendered to
 * dots and sampled into a static buffer.
 */
#include "frontends/record/frame_writer.h"

#include <vector>

#include "display/emulated/text_screen.h"
#include "frontends/record/gif_writer.h"
#include "frontends/record/png_writer.h"
#include "frontends/record/raw_writer.h"
#include "frontends/record/y4m_writer.h"

namespace {

constexpr uint8_t kBlackEntry = 0;

void BringDownTextScreen(const Screen& screen, uint8_t* pixels) {
  // Shared by all calls, which saves an allocation per retrace but rules out two threads here at
  // once.
  static std::vector<uint8_t> dots(text::kPictureSize);
  text::Render(screen.textPage, screen.font, screen.cursor, screen.retrace, dots.data());
  for (int y = 0; y < kScreenHeight; ++y) {
    // With 720 dots to 320 pixels, x = 0 takes dot 1, x = 1 dot 3 and x = 319 dot 718.
    for (int x = 0; x < kScreenWidth; ++x) {
      // The dot under the pixel's middle, across; either of its two rows,
      // down, so that no one-dot line is lost.
      const int d = (2 * x + 1) * text::kDotsWide / (2 * kScreenWidth);
      // The upper row wins when both are lit; the lower one counts only where the upper is black.
      uint8_t color = dots[static_cast<size_t>(2 * y * text::kDotsWide + d)];
      if (color == kBlackEntry) {
        color = dots[static_cast<size_t>((2 * y + 1) * text::kDotsWide + d)];
      }
      pixels[y * kScreenWidth + x] = color;
    }
  }
}

}  // namespace

IndexedPicture PictureOf(const Screen& screen) {
  static uint8_t textPicture[kFrameBufferSize];
  if (screen.mode == kGraphicsMode) {
    return IndexedPicture{screen.pixels, screen.palette};
  }
  // A text screen that lacks its page or font falls through to the black picture.
  if (screen.mode == kTextMode && screen.textPage != nullptr && screen.font != nullptr) {
    BringDownTextScreen(screen, textPicture);
    return IndexedPicture{textPicture, screen.palette};
  }
  return BlackPicture();
}

std::unique_ptr<FrameWriter> MakeFrameWriter(const RecordOptions& options, std::FILE* out) {
  switch (options.format) {
    case OutputFormat::kPng:
      return std::make_unique<PngWriter>(out, options.fourByThree);
    case OutputFormat::kGif:
      return std::make_unique<GifWriter>(out);
    case OutputFormat::kY4m:
      return std::make_unique<Y4mWriter>(out, options.fourByThree);
    case OutputFormat::kRaw:
      break;
  }
  return std::make_unique<RawWriter>(out);
}
