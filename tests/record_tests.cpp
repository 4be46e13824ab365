/*
 * Checks the recorder from its command line down to the bytes it writes. Arguments are parsed into
 * RecordOptions, a frame writer is made for the chosen format over a temporary file, RecordAdvert
 * drives it, and after Finish the bytes are read back. The raw format serves as the reference: PNG
 * and GIF output is decoded with libpng and giflib and compared with a raw recording of the same
 * retraces, so those tests rest on the raw writer's layout. Y4M is checked by header, size and
 * frame markers instead. The last test leaves recording aside and tries the output file rules in a
 * temporary folder.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frontends/record/frame_writer.h"
#include "frontends/record/gif_writer.h"
#include "frontends/record/options.h"
#include "frontends/record/output_file.h"
#include "frontends/record/recorder.h"

namespace {

// A refused command line is reported as a test failure but does not stop the test: the caller gets
// default options instead, so a refused result is never dereferenced.
RecordOptions Parse(std::vector<std::string> args) {
  const Result<RecordOptions> o = ParseRecordOptions(args);
  EXPECT_TRUE(o) << o.failure().message;
  return o ? *o : RecordOptions{};
}

// Records into memory and returns the bytes.
std::vector<uint8_t> Record(const std::vector<std::string>& args) {
  const RecordOptions o = Parse(args);
  std::FILE* f = std::tmpfile();
  auto writer = MakeFrameWriter(o, f);
  const RecordResult r = RecordAdvert(o, *writer, nullptr);
  EXPECT_FALSE(r.writeFailed);
  // Finish must come before the size is taken, because a format may still have closing bytes to
  // write. The file position after it is then the length of the recording.
  EXPECT_TRUE(writer->Finish());
  std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(f)));
  // Besides going back to the start, this is the repositioning that C requires between writing to
  // a stream and reading from it.
  std::rewind(f);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
  return bytes;
}

// One raw frame is the picture, one palette index per pixel, followed by 256 palette entries of 3
// bytes each.
constexpr size_t kRawFrame = kFrameBufferSize + 768;

// The raw state of retraces from..from+count-1: the picture the others must show.
std::vector<uint8_t> RawState(uint64_t from, uint64_t count) {
  return Record({"--from", std::to_string(from), "--frames", std::to_string(count), "x.raw"});
}

// Reads one palette entry of one frame. Entry 7 of frame 1 starts at kRawFrame + kFrameBufferSize
// + 21. The raw file holds DAC levels, so they are widened to 8 bits here to compare with the
// colours a PNG or GIF stores.
DacColor Color(const std::vector<uint8_t>& raw, size_t frame, int index) {
  const uint8_t* p = raw.data() + frame * kRawFrame + kFrameBufferSize + 3 * index;
  return DacColor{DacLevelTo8Bit(p[0]), DacLevelTo8Bit(p[1]), DacLevelTo8Bit(p[2])};
}

// Indices are kept row by row, one byte per pixel, and are not turned into colours, so that a test
// can compare indices and palette separately.
struct DecodedPng {
  int width = 0, height = 0;
  std::vector<uint8_t> indices;
  std::vector<png_color> palette;
};

DecodedPng DecodePng(const std::vector<uint8_t>& bytes) {
  DecodedPng d;
  // The stream is opened for reading only, so the bytes behind the const_cast are not changed.
  std::FILE* f = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to here, so both structs must exist first and the
  // reads come after. The empty result has width 0, which makes the caller's size check fail as
  // well.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    ADD_FAILURE() << "libpng could not read the PNG";
    return DecodedPng{};
  }
  png_init_io(png, f);
  png_read_info(png, info);
  d.width = static_cast<int>(png_get_image_width(png, info));
  d.height = static_cast<int>(png_get_image_height(png, info));
  EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
  png_colorp colors = nullptr;
  int count = 0;
  // The colours handed back belong to info, so they are copied before the read struct is
  // destroyed.
  png_get_PLTE(png, info, &colors, &count);
  d.palette.assign(colors, colors + count);
  // One byte per pixel fits only 8-bit indices. A smaller bit depth would pack several pixels into
  // each byte that png_read_row stores.
  d.indices.resize(static_cast<size_t>(d.width) * d.height);
  for (int y = 0; y < d.height; ++y) {
    png_read_row(png, d.indices.data() + y * d.width, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return d;
}

}  // namespace

// Each refusal must carry a recognisable part of its message and count as a command line failure.
// Where a command line breaks several rules, the expected text also fixes which one is reported:
// "--frames 3 -" is refused for its unknown format. In the case with step 2000 and 100 frames, the
// key would be asked for at retrace 64 + 2000 - 1 = 2063, far past the last recorded retrace, 99.
TEST(RecordOptions, RefusesWhatItCannotDoAndSaysWhy) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{}, "say where to write"},
      {{"--frames", "3", "out.mkv"}, "cannot tell the format"},
      {{"--frames", "3", "-"}, "cannot tell the format"},
      {{"--format", "bmp", "out.bmp"}, "unknown format"},
      {{"--frames", "x", "a.y4m"}, "whole number"},
      {{"--frames", "-3", "a.y4m"}, "whole number"},
      {{"--frames", "0", "a.y4m"}, "records nothing"},
      {{"--seconds", "0", "a.y4m"}, "above 0"},
      {{"--seconds", "nan", "a.y4m"}, "above 0"},
      // Every number in one form: decimal digits, a fraction only for seconds.
      {{"--seconds", "0x10", "a.y4m"}, "decimal digits"},
      {{"--seconds", " 2", "a.y4m"}, "decimal digits"},
      {{"--seconds", "1e2", "a.y4m"}, "decimal digits"},
      {{"--seconds", "+2", "a.y4m"}, "decimal digits"},
      {{"--seconds", ".5", "a.y4m"}, "decimal digits"},
      {{"--seconds", "2.", "a.y4m"}, "decimal digits"},
      {{"--frames", "0x10", "a.y4m"}, "whole number"},
      {{"--frames", " 2", "a.y4m"}, "whole number"},
      {{"--frames", "2.5", "a.y4m"}, "whole number"},
      {{"--from", "99999999999999999999", "--frames", "1", "a.y4m"}, "whole number"},
      // Each count has its cap, whatever a double would round it to.
      {{"--from", "18446744073709551615", "--frames", "1", "a.y4m"}, "up to 100000000"},
      {{"--from", "100000001", "--frames", "1", "a.y4m"}, "up to 100000000"},
      {{"--frames", "100000001", "a.y4m"}, "up to 100000000"},
      {{"--key-at-step", "18446744073709551615", "a.y4m"}, "up to 100000000"},
      {{"--seconds", "1000000.0000000000001", "a.y4m"}, "up to 1000000"},
      {{"--seconds", "1000001", "a.y4m"}, "up to 1000000"},
      {{"--seconds",
        "0.000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000",
        "a.y4m"},
       "above 0"},
      {{"--key-at-step", "3", "--closing-lines", "-", "--format", "raw", "-"}, "cannot share"},
      {{"--frames", "2", "--seconds", "1", "a.y4m"}, "give one"},
      {{"a.y4m"}, "how much to record"},
      {{"--frames", "2", "a.png"}, "one retrace"},
      {{"--format", "png", "-"}, "not standard output"},
      {{"--frames", "9", "--format", "gif", "-"}, "not standard output"},
      {{"--key-at-step", "0", "a.y4m"}, "from 1"},
      {{"--frames", "3", "--closing-lines", "c.txt", "a.y4m"}, "needs --key-at-step"},
      {{"--key-at-step", "3", "--closing-lines", "a.y4m", "a.y4m"}, "cannot share"},
      {{"--frames", "1", "a.raw", "b.raw"}, "one output file"},
      {{"--wat", "a.raw"}, "unknown option"},
      {{"--from"}, "needs a value"},
      {{"--from=", "--frames=1", "a.y4m"}, "whole number"},
      {{"--force=yes", "--frames=1", "a.y4m"}, "takes no value"},
      {{"--format=bmp", "a.bmp"}, "unknown format"},
      {{"--fro", "3", "--frames", "1", "a.raw"}, "unknown option '--fro'"},
      {{"--", "--frames", "1", "a.raw"}, "one output file"},
      {{"--frames", "1", "--", "a.raw", "-"}, "one output file"},
      // Nothing that could never be written is left for after the work.
      {{"--seconds", "60", "", "--format", "y4m"}, "empty FILE"},
      {{"--key-at-step", "3", "--closing-lines", "", "a.raw"}, "--closing-lines names no file"},
      {{"--key-at-step", "2000", "--frames", "100", "--closing-lines", "l.txt", "a.raw"},
       "before the key"},
      // What was given is shown, its control bytes escaped.
      {{"--frames", "1", "\x1b[2J.bad"}, "'\\x1b[2J.bad'"},
      {{"--format", "\x1b[2J", "a.raw"}, "'\\x1b[2J'"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args)
      joined += a + " ";
    const Result<RecordOptions> o = ParseRecordOptions(c.args);
    // An assertion, not an expectation, because the lines below ask for a failure that an accepted
    // command line does not have.
    ASSERT_FALSE(o) << joined;
    EXPECT_NE(o.failure().message.find(c.says), std::string::npos)
        << joined << ": " << o.failure().message;
    EXPECT_EQ(o.failure().kind, FailureKind::kCommandLine) << joined;
  }
}

// Seconds become the nearest whole number of retraces at about 70.086 Hz, but at least one: 10
// seconds are 700.86, so 701, while 0.001 seconds are 0.07 and still give 1.
TEST(RecordOptions, TakesTheFormatFromTheEndingAndSecondsAtTheRetraceRate) {
  EXPECT_EQ(Parse({"A.PNG"}).format, OutputFormat::kPng);
  // A PNG holds a single picture, so it needs neither --frames nor --seconds.
  EXPECT_EQ(Parse({"A.PNG"}).retraces, 1u);
  // Only the ending of the whole path counts; the dot in the folder name is passed over.
  EXPECT_EQ(Parse({"--frames", "2", "dir.gif/a.gif"}).format, OutputFormat::kGif);
  // An explicit --format wins over the ending.
  EXPECT_EQ(Parse({"--frames", "2", "--format", "raw", "a.gif"}).format, OutputFormat::kRaw);
  EXPECT_EQ(Parse({"--seconds", "1", "a.y4m"}).retraces, 70u);
  EXPECT_EQ(Parse({"--seconds=1", "a.y4m"}).retraces, 70u);
  // Only an option is split at its equals sign; one inside a FILE stays part of the name.
  EXPECT_EQ(Parse({"--frames=2", "--format=raw", "a=b.gif"}).format, OutputFormat::kRaw);
  EXPECT_EQ(Parse({"--frames=2", "--format=raw", "a=b.gif"}).output, "a=b.gif");
  // After "--" a FILE may start with a dash.
  EXPECT_EQ(Parse({"--frames", "1", "--", "-x.raw"}).output, "-x.raw");
  EXPECT_EQ(Parse({"--frames=1", "--", "--force.raw"}).output, "--force.raw");
  EXPECT_FALSE(Parse({"--frames=1", "--", "--force.raw"}).force);
  EXPECT_EQ(Parse({"--format", "raw", "-", "--frames", "1"}).output, "-");
  EXPECT_EQ(Parse({"--seconds", "10", "a.y4m"}).retraces, 701u);
  EXPECT_EQ(Parse({"--seconds", "0.001", "a.y4m"}).retraces, 1u);
  EXPECT_EQ(Parse({"--seconds", "1.5", "a.y4m"}).retraces, 105u);
  EXPECT_EQ(Parse({"--seconds", "007", "a.y4m"}).retraces, 491u);
  // A whole run is 64 retraces of fade-in, one for each column step, 64 of fade-out and 70 of text
  // screen, here 2102.
  EXPECT_EQ(ExpectedRetraces(Parse({"--key-at-step", "1904", "a.y4m"})), 64u + 1904 + 64 + 70);
  // Starting late shortens the count: 64 + 10 + 64 - 100 leaves 38 before the text screen.
  EXPECT_EQ(ExpectedRetraces(Parse({"--key-at-step", "10", "--from", "100", "a.y4m"})), 38u + 70);
  // Each cap itself is allowed.
  EXPECT_EQ(Parse({"--from", "100000000", "--frames", "100000000", "a.y4m"}).retraces, 100000000u);
  // A rate rounded to 70.086 would give 70086000 here, so this pins the finer digits of the rate.
  EXPECT_EQ(Parse({"--seconds", "1000000.000", "a.y4m"}).retraces, 70086303u);
  EXPECT_EQ(ExpectedRetraces(Parse({"--key-at-step", "100000000", "a.y4m"})),
            64u + 100000000 + 64 + 70);
}

// Frames 66 from retrace 0 covers 0 to 65 and stops just as the key is asked for, so one more is
// needed. From retrace 10 the same border lies between 56 and 57 frames. With no count the
// recording runs to the end of the advert and always gets there.
TEST(RecordOptions, ClosingLinesAreTakenOnlyFromARecordingThatReachesTheKey) {
  // Column step 2 asks for its key once retrace 65 has come: a recording
  // that stops there ends the advert with its own key first.
  struct Case {
    std::vector<std::string> args;
    bool taken;
  } cases[] = {
      {{"--frames", "66"}, false},
      {{"--frames", "67"}, true},
      {{"--from", "10", "--frames", "56"}, false},
      {{"--from", "10", "--frames", "57"}, true},
      {{}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    for (const char* more : {"--key-at-step", "2", "--closing-lines", "l.txt", "a.raw"}) {
      args.emplace_back(more);
    }
    std::string joined;
    for (const auto& a : args)
      joined += a + " ";
    const Result<RecordOptions> o = ParseRecordOptions(args);
    ASSERT_EQ(o.ok(), c.taken) << joined << ": " << (o ? "" : o.failure().message);
    if (o) {
      std::FILE* f = std::tmpfile();
      auto writer = MakeFrameWriter(*o, f);
      std::string lines;
      // The callback gets the closing lines as bytes, possibly in pieces, so they are appended.
      // Only these lines matter here, so the recording itself is not finished or read back.
      RecordAdvert(*o, *writer, [&](const uint8_t* b, size_t n) {
        lines.append(reinterpret_cast<const char*>(b), n);
      });
      std::fclose(f);
      EXPECT_EQ(lines.substr(0, 16), "The Talvenmoor: ") << joined;
    }
  }
}

TEST(Record, APngThatCannotBeWrittenFailsWithoutLibpngsOwnWords) {
  const RecordOptions o = Parse({"--from", "300", "a.png"});
  // This Linux device opens normally but fails each write as if the disk were full.
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  // Unbuffered, so that libpng itself meets the failed write.
  std::setvbuf(full, nullptr, _IONBF, 0);
  auto writer = MakeFrameWriter(o, full);
  testing::internal::CaptureStderr();
  const RecordResult r = RecordAdvert(o, *writer, nullptr);
  const std::string said = testing::internal::GetCapturedStderr();
  std::fclose(full);
  EXPECT_TRUE(r.writeFailed);
  // By default libpng prints its errors to standard error. The failure must arrive through
  // writeFailed alone, so that the caller decides what is said.
  EXPECT_EQ(said, "");
}

TEST(Record, APngDecodesToThePictureOfItsRetrace) {
  const auto raw = RawState(300, 1);
  for (bool fourByThree : {false, true}) {
    std::vector<std::string> args = {"--from", "300", "a.png"};
    if (fourByThree) {
      args.insert(args.begin(), "--4:3");
    }
    const DecodedPng png = DecodePng(Record(args));
    // At 4:3 each pixel becomes a block 5 wide and 6 high, making 1600 by 1200. PNG pixel (7, 13)
    // then comes from raw pixel (1, 2), at offset 2 * 320 + 1 = 641.
    const int sx = fourByThree ? 5 : 1, sy = fourByThree ? 6 : 1;
    ASSERT_EQ(png.width, 320 * sx);
    ASSERT_EQ(png.height, 200 * sy);
    // The palette loop below reads 256 entries, so a shorter palette has to stop the test here.
    ASSERT_EQ(png.palette.size(), 256u);
    for (int y = 0; y < png.height; ++y) {
      for (int x = 0; x < png.width; ++x) {
        ASSERT_EQ(png.indices[y * png.width + x], raw[(y / sy) * 320 + x / sx])
            << "pixel (" << x << ", " << y << ") at 4:3 " << fourByThree;
      }
    }
    for (int e = 0; e < 256; ++e) {
      const DacColor c = Color(raw, 0, e);
      ASSERT_EQ(png.palette[e].red, c.red) << e;
      ASSERT_EQ(png.palette[e].green, c.green) << e;
      ASSERT_EQ(png.palette[e].blue, c.blue) << e;
    }
  }
}

// GIF frame k must match raw frame 2k in both indices and colours: frame 3 shows retrace 106.
// Twenty retraces therefore give ten images.
TEST(Record, AGifKeepsEverySecondRetraceWithItsOwnPaletteAtTheRealSpeed) {
  const auto raw = RawState(100, 20);
  const auto bytes = Record({"--from", "100", "--frames", "20", "a.gif"});
  std::FILE* f = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
  int error = 0;
  GifFileType* gif = DGifOpen(
      f,
      [](GifFileType* g, GifByteType* to, int n) {
        // giflib passes back the stream given to DGifOpen as UserData. A short count at the end of
        // the data tells it that the read failed.
        return static_cast<int>(
            std::fread(to, 1, static_cast<size_t>(n), static_cast<std::FILE*>(g->UserData)));
      },
      &error);
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  ASSERT_EQ(gif->ImageCount, 10);
  int totalDelay = 0;
  for (int k = 0; k < gif->ImageCount; ++k) {
    const SavedImage& image = gif->SavedImages[k];
    // A frame without a colour map of its own would fall back on the global one, which cannot
    // follow a palette that changes between frames.
    ASSERT_NE(image.ImageDesc.ColorMap, nullptr) << "frame " << k;
    const uint8_t* expected = raw.data() + 2 * k * kRawFrame;
    ASSERT_EQ(std::memcmp(image.RasterBits, expected, kFrameBufferSize), 0) << "frame " << k;
    for (int e = 0; e < 256; ++e) {
      const GifColorType g = image.ImageDesc.ColorMap->Colors[e];
      const DacColor c = Color(raw, 2 * k, e);
      ASSERT_TRUE(g.Red == c.red && g.Green == c.green && g.Blue == c.blue) << k << ", " << e;
    }
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, k, &control), GIF_OK);
    EXPECT_GE(control.DelayTime, 2) << "browsers slow down shorter frames";
    // Delays are in hundredths of a second. Ten delays of 2 make 20 and ten of 3 make 30, so
    // reaching 29 takes a mixture of lengths: the rounding must be carried from frame to frame.
    totalDelay += control.DelayTime;
  }
  EXPECT_EQ(totalDelay, 29);  // 20 retraces at 70.086 Hz: 28.5 hundredths
  DGifCloseFile(gif, &error);
  std::fclose(f);
}

// With --4:3 the picture stays 320 by 200 and only the pixel aspect changes: 320 * 5 to 200 * 6 is
// 4 to 3. The last case starts at retrace 120 of a run of 201, which leaves 81 frames.
TEST(Record, AY4mStreamHasItsHeaderAndOneFramePerRetrace) {
  struct Case {
    std::vector<std::string> args;
    size_t frames;
    const char* header;
  } cases[] = {
      {{"--frames", "5", "-", "--format", "y4m"},
       5,
       "YUV4MPEG2 W320 H200 F70086:1000 Ip A1:1 C420jpeg\n"},
      {{"--seconds", "1", "--4:3", "a.y4m"},
       70,
       "YUV4MPEG2 W320 H200 F70086:1000 Ip A5:6 C420jpeg\n"},
      {{"--key-at-step", "3", "--from", "120", "a.y4m"},
       64 + 3 + 64 + 70 - 120,
       "YUV4MPEG2 W320 H200 F70086:1000 Ip A1:1 C420jpeg\n"},
  };
  for (const Case& c : cases) {
    const auto bytes = Record(c.args);
    const std::string header(c.header);
    ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + header.size()), header);
    // Six bytes of frame marker, then 64000 of Y and 16000 each of U and V, since 4:2:0 halves the
    // colour planes both ways: 96006 in all.
    const size_t frameBytes = 6 + 320 * 200 * 3 / 2;
    ASSERT_EQ(bytes.size(), header.size() + c.frames * frameBytes) << header;
    for (size_t k = 0; k < c.frames; ++k) {
      ASSERT_EQ(std::memcmp(bytes.data() + header.size() + k * frameBytes, "FRAME\n", 6), 0);
    }
  }
  // Black is Y 16, U and V 128; the first retrace is black.
  const auto first = Record({"--frames", "1", "a.y4m"});
  // The last 96000 bytes are the picture of the only frame. U starts 64000 bytes in, and the
  // file's last byte belongs to V.
  const size_t start = first.size() - 96000;
  EXPECT_EQ(first[start], 16);
  EXPECT_EQ(first[start + 64000], 128);
  EXPECT_EQ(first.back(), 128);
}

// Both recordings are made in one process, so state left over from the first would show up as a
// difference in the second.
TEST(Record, TheSameOptionsGiveTheSameFile) {
  for (const char* name : {"a.gif", "a.y4m", "a.raw"}) {
    const std::vector<std::string> args = {"--from", "60", "--frames", "30", name};
    EXPECT_EQ(Record(args), Record(args)) << name;
  }
}

TEST(Record, AWholeRunEndsWithTheClosingLinesWhereAsked) {
  const RecordOptions o = Parse({"--key-at-step", "2", "a.raw"});
  std::FILE* f = std::tmpfile();
  auto writer = MakeFrameWriter(o, f);
  std::string lines;
  const RecordResult r = RecordAdvert(o, *writer, [&](const uint8_t* b, size_t n) {
    lines.append(reinterpret_cast<const char*>(b), n);
  });
  std::fclose(f);
  EXPECT_EQ(r.recorded, 64u + 2 + 64 + 70);
  // Two lines of 29 and 38 characters, each followed by a carriage return and a line feed.
  EXPECT_EQ(lines.size(), 29u + 2 + 38 + 2);
  EXPECT_EQ(lines.substr(0, 16), "The Talvenmoor: ");
}

TEST(Record, AWholeRunEndsOnTheTextScreenWithTheClosingLines) {
  const auto raw = Record({"--key-at-step", "2", "a.raw"});
  const size_t run = 64 + 2 + 64;
  ASSERT_EQ(raw.size(), (run + 70) * kRawFrame);
  // The last retrace of the fade-out is black; then the text screen.
  const uint8_t* faded = raw.data() + (run - 1) * kRawFrame;
  // The raw picture holds palette indices, so black has to be looked up: the first pixel's index
  // may be anything, but its colour must have faded to 0.
  EXPECT_EQ(Color(raw, run - 1, faded[0]).red, 0);
  for (size_t k = run; k < run + 70; ++k) {
    const uint8_t* frame = raw.data() + k * kRawFrame;
    int lit = 0;
    for (int i = 0; i < kFrameBufferSize; ++i) {
      ASSERT_TRUE(frame[i] == 0 || frame[i] == 7) << "frame " << k << " pixel " << i;
      // The two lines take rows 0 to 15; below them only the cursor, on row 22 or 23.
      const int y = i / 320;
      if (frame[i] == 7) {
        // Pixel 7043 is row 22, column 3, and still belongs to the cursor; column 4 would fail.
        // The cursor is allowed but not required, and it is left out of the count of lit pixels,
        // so it cannot stand in for missing text.
        ASSERT_TRUE(y < 16 || ((y == 22 || y == 23) && i % 320 < 4)) << "frame " << k << " " << i;
        lit += y < 16;
      }
    }
    ASSERT_GT(lit, 300) << "frame " << k;
    // Colour 7 is the VGA's light grey, whose red is 170 in 8 bits. This shows that the text
    // palette has replaced the faded one.
    EXPECT_EQ(Color(raw, k, 7).red, 170);
  }
}

TEST(OutputFile, SaysWhatItWillNotReplaceAndWhyItCannotWrite) {
  // mkdtemp writes the finished name over the X's, so this must be an array that can be changed.
  char folder[] = "/tmp/advert-output-file-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  const std::string there = dir + "/there";
  std::fclose(std::fopen(there.c_str(), "w"));
  struct Case {
    std::string path;
    bool force;
    const char* says;  // nullptr: it may be written
  } cases[] = {
      {dir + "/new", false, nullptr},
      {there, true, nullptr},
      {there, false, " exists: give --force to overwrite it"},
      {dir, true, " is not a regular file"},
      {"/dev/null", true, " is not a regular file"},
  };
  for (const Case& c : cases) {
    const Outcome may = MayWrite(c.path, c.force);
    // Once this holds, a refusal always has a text in says, so adding it to the path below cannot
    // meet a null pointer.
    ASSERT_EQ(may.ok(), c.says == nullptr) << c.path;
    if (!may) {
      EXPECT_EQ(may.failure().kind, FailureKind::kUsage) << c.path;
      // rfind from position 0 finds a match only at the very start, so the message must begin with
      // the path and the reason but may go on after them.
      EXPECT_EQ(may.failure().message.rfind(c.path + c.says, 0), 0u) << may.failure().message;
    }
  }
  // Where it cannot be written, the world's failure in the one form.
  OutputFile missing(dir + "/no/such", false);
  const Outcome opened = missing.Open();
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.failure().kind, FailureKind::kWorld);
  EXPECT_EQ(opened.failure().message,
            "cannot write " + dir + "/no/such: No such file or directory");
  // A file there without --force is found again as it is named.
  OutputFile clash(there, false);
  // Open succeeds although the name is taken; the clash shows only at Commit, so a caller has to
  // check both results.
  ASSERT_TRUE(clash.Open());
  const Outcome committed = clash.Commit();
  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.failure().message, "cannot write " + there + ": File exists");
  std::filesystem::remove_all(dir);
}
