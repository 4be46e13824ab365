#include "frontends/record/frame_writer.h"

#include "frontends/record/gif_writer.h"
#include "frontends/record/png_writer.h"
#include "frontends/record/raw_writer.h"
#include "frontends/record/y4m_writer.h"

Picture PictureOf(const Screen& screen) {
  static const uint8_t kBlack[kFrameBufferSize] = {};
  static const PaletteSnapshot kBlackPalette{};
  if (screen.mode != kGraphicsMode) {
    return Picture{kBlack, &kBlackPalette};
  }
  return Picture{screen.pixels, screen.palette};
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
