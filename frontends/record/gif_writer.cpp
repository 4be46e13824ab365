/*
 * Encodes every kRetracesPerFrame-th retrace as a GIF frame with its own colour map. Write opens
 * the stream through Start at the first kept frame, and Finish closes and flushes it. A failed
 * Write sets failed_, after which further calls to Write and Finish report false.
 */
#include "frontends/record/gif_writer.h"

#include <cmath>

#include "display/emulated/vga_timing.h"

namespace {

// giflib hands back the stream given to EGifOpen as UserData, and takes a short count as a write
// error.
int WriteToFile(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* out = static_cast<std::FILE*>(gif->UserData);
  return static_cast<int>(std::fwrite(bytes, 1, static_cast<size_t>(count), out));
}

// The moment kept frame n was on the screen, in hundredths, rounded.
int64_t ShownAt(uint64_t n) {
  const double seconds = vga::DotsToSeconds(n * GifWriter::kRetracesPerFrame * vga::kDotsPerFrame);
  return std::llround(seconds * 100);
}

}  // namespace

int GifWriter::DelayOfFrame(uint64_t n) {
  return static_cast<int>(ShownAt(n + 1) - ShownAt(n));
}

GifWriter::GifWriter(std::FILE* out) : out_(out) {}

GifWriter::~GifWriter() {
  if (gif_ != nullptr) {
    int error = 0;
    EGifCloseFile(gif_, &error);
  }
}

bool GifWriter::Start() {
  int error = 0;
  gif_ = EGifOpen(out_, WriteToFile, &error);
  if (gif_ == nullptr) {
    return false;
  }
  // The loop and delay extensions belong to GIF89a, and the version must be set before the screen
  // descriptor writes the header.
  EGifSetGifVersion(gif_, true);
  if (EGifPutScreenDesc(gif_, kScreenWidth, kScreenHeight, 8, 0, nullptr) != GIF_OK) {
    return false;
  }
  // Loop for ever.
  static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoop[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif_, sizeof kNetscape, kNetscape) == GIF_OK &&
         EGifPutExtensionBlock(gif_, sizeof kLoop, kLoop) == GIF_OK &&
         EGifPutExtensionTrailer(gif_) == GIF_OK;
}

bool GifWriter::Write(const Screen& screen) {
  if (failed_) {
    return false;
  }
  // Retraces 0, 2, 4 and so on are kept; a skipped one still counts as success.
  if (offered_++ % kRetracesPerFrame != 0) {
    return true;
  }
  if (gif_ == nullptr && !Start()) {
    failed_ = true;
    return false;
  }
  const IndexedPicture picture = PictureOf(screen);
  GifColorType colors[kPaletteEntries];
  for (int e = 0; e < kPaletteEntries; ++e) {
    const DacColor& c = picture.palette->entry[e];
    colors[e] =
        GifColorType{DacLevelTo8Bit(c.red), DacLevelTo8Bit(c.green), DacLevelTo8Bit(c.blue)};
  }
  ColorMapObject* map = GifMakeMapObject(kPaletteEntries, colors);
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = DelayOfFrame(kept_++);
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const size_t extensionLength = EGifGCBToExtension(&control, extension);
  // The chain stops at the first failure, and the row loop then does not run.
  bool ok = map != nullptr &&
            EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extensionLength),
                             extension) == GIF_OK &&
            EGifPutImageDesc(gif_, 0, 0, kScreenWidth, kScreenHeight, false, map) == GIF_OK;
  for (int y = 0; ok && y < kScreenHeight; ++y) {
    GifPixelType* row = const_cast<GifPixelType*>(picture.pixels + y * kScreenWidth);
    ok = EGifPutLine(gif_, row, kScreenWidth) == GIF_OK;
  }
  GifFreeMapObject(map);
  failed_ = !ok;
  return ok;
}

bool GifWriter::Finish() {
  // With nothing kept there is no stream to close, which is success; after a failure the closing
  // is left to the destructor.
  if (failed_ || gif_ == nullptr) {
    return !failed_;
  }
  int error = 0;
  const bool closed = EGifCloseFile(gif_, &error) == GIF_OK;
  // Cleared so that the destructor does not close it a second time.
  gif_ = nullptr;
  return closed && std::fflush(out_) == 0;
}
