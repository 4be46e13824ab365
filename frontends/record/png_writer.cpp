/*
 * Writes one screen to the caller's stream as a complete 8-bit palette PNG through libpng. Write
 * goes in libpng's order of header, palette, rows and end, repeating pixels across and rows down
 * when the 4:3 shape is asked for. Any libpng error jumps back into Write, which frees the structs
 * and returns false. The stream is neither opened nor closed here.
 */
#include "frontends/record/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace {

// libpng prints its errors and warnings itself; a failure here is the
// stream's, which advert-record says in its own words: back to the
// setjmp, with nothing printed.
[[noreturn]] void FailQuietly(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

void WarnQuietly(png_structp, png_const_charp) {}

}  // namespace

bool PngWriter::Write(const Screen& screen) {
  const IndexedPicture picture = PictureOf(screen);
  const int xScale = fourByThree_ ? kWideX : 1;
  const int yScale = fourByThree_ ? kTallY : 1;
  const int width = kScreenWidth * xScale;
  const int height = kScreenHeight * yScale;

  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FailQuietly, WarnQuietly);
  if (png == nullptr) {
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // Made before setjmp, so a jump back skips no constructor or destructor and the buffer is freed
  // on either return.
  std::vector<uint8_t> row(static_cast<size_t>(width));
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out_);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colors[kPaletteEntries];
  for (int e = 0; e < kPaletteEntries; ++e) {
    const DacColor& c = picture.palette->entry[e];
    colors[e] = png_color{DacLevelTo8Bit(c.red), DacLevelTo8Bit(c.green), DacLevelTo8Bit(c.blue)};
  }
  png_set_PLTE(png, info, colors, kPaletteEntries);
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* source = picture.pixels + y * kScreenWidth;
    for (int x = 0; x < width; ++x) {
      // At a scale of 5, columns 0 to 4 take source pixel 0 and column 5 takes pixel 1.
      row[static_cast<size_t>(x)] = source[x / xScale];
    }
    for (int i = 0; i < yScale; ++i) {
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Bytes may still sit in the stream's buffer here; Finish flushes them and reports that failure.
  return std::ferror(out_) == 0;
}
