// xrender-present: whether the X server's own scaling would cost the whole
// system less than sending it the scaled picture.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_arguments.h"
#include "frontends/process/whole_number.h"
#include "frontends/render/picture_scaler.h"

namespace {

// Shows pictures at the advert's pace in one of three ways and prints the process's CPU time as a
// share of the wall time. All three ways use one shared-memory image made before the clocks are
// read; for xrender it is only 320 wide, goes into a pixmap, and is widened by the server on its
// way to the window. Each turn of the loop draws unless the way is put, hands the image over,
// waits for the server with XSync, and sleeps until the next picture is due.
constexpr char kHelp[] =
    "usage: xrender-present shm|xrender|put [SECONDS]      (default 20)\n"
    "\n"
    "Whether the X server's own scaling would cost the whole system less than\n"
    "sending it the scaled picture. Shows 70 pictures a second for SECONDS in\n"
    "a 960 x 720 X window, one of three ways:\n"
    "\n"
    "  shm      the window's way: the picture scaled to 960 x 720 by the\n"
    "           processor (the window's scaler) and put through shared\n"
    "           memory, 2.76 MB a picture\n"
    "  xrender  the rows scaled by the processor to 320 x 720 (exact: the\n"
    "           same rows), put through shared memory into a pixmap (0.92\n"
    "           MB), and widened 3 times by the server, XRender with a\n"
    "           nearest filter (exact at a whole-number factor)\n"
    "  put      the floor under any software path: the picture scaled once,\n"
    "           then only put through shared memory 70 times a second, so\n"
    "           the process draws nothing and the server copies as for shm\n"
    "\n"
    "Prints the process's CPU over the run in % of one core; measure the X\n"
    "server beside it (bench/measure-against-dosbox does), as what the whole\n"
    "system pays is the two together.\n";
constexpr uint64_t kMostSeconds = 3600;

constexpr int kW = 960, kH = 720, kNarrow = 320;

double Seconds(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

struct Shared {
  XImage* image;
  XShmSegmentInfo info;
};

Shared MakeImage(Display* d, Visual* v, int w, int h) {
  Shared s{};
  s.image = XShmCreateImage(d, v, 24, ZPixmap, nullptr, &s.info, w, h);
  // The image's own line length sets the size, as the server may pad lines. At 4 bytes a pixel,
  // 960 x 720 takes 2,764,800 bytes and 320 x 720 takes 921,600.
  s.info.shmid = shmget(IPC_PRIVATE, s.image->bytes_per_line * h, IPC_CREAT | 0600);
  s.info.shmaddr = s.image->data = static_cast<char*>(shmat(s.info.shmid, nullptr, 0));
  s.info.readOnly = False;
  XShmAttach(d, &s.info);
  // Waits until the server has dealt with the attach request, so that it holds the segment before
  // the next line marks it for removal. A marked segment lasts until the last process detaches, so
  // none is left behind however the program ends.
  XSync(d, False);
  shmctl(s.info.shmid, IPC_RMID, nullptr);
  return s;
}

// 70 pictures a second, as the advert.
void SleepUntilPicture(double start, int picture) {
  // Reckoned from the start of the run and not from the picture before, so that one late picture
  // does not delay all that follow: picture 700 is due about 9.99 s after the start. A time
  // already past returns at once. The start has to be a CLOCK_MONOTONIC reading, the clock slept
  // on below.
  const double next = start + picture / 70.086;
  // Splits the time into whole seconds and nanoseconds: 12.25 becomes 12 and 250,000,000.
  timespec wake{static_cast<time_t>(next),
                static_cast<long>((next - static_cast<time_t>(next)) * 1e9)};
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> done =
          bench::AnswerHelpOrRefuse(argc, argv, "xrender-present", kHelp, 2)) {
    return *done;
  }
  const std::string way = argc > 1 ? argv[1] : "";
  if (way != "shm" && way != "xrender" && way != "put") {
    return bench::Refuse("xrender-present", "the way is shm, xrender or put");
  }
  const std::optional<uint64_t> seconds = argc > 2 ? ParseWholeNumber(argv[2], kMostSeconds) : 20;
  if (!seconds || *seconds == 0) {
    return bench::Refuse("xrender-present", "SECONDS is a whole number from 1 to 3600");
  }
  // At 70 a second asked for, 20 seconds make 1,400 pictures; paced at 70.086 they take about
  // 19.98 s. The percentage uses the measured time, so the difference does not matter.
  const int pictures = 70 * static_cast<int>(*seconds);
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "xrender-present: no display\n");
    return 1;
  }
  const int screen = DefaultScreen(d);
  Visual* visual = DefaultVisual(d, screen);
  const Window window = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, kW, kH, 0, 0, 0);
  XMapWindow(d, window);
  XSync(d, False);
  const GC gc = XCreateGC(d, window, 0, nullptr);

  std::vector<uint8_t> pixels(kFrameBufferSize);
  PaletteSnapshot palette{};
  PictureScaler scaler;
  const bool xrender = way == "xrender";
  // For xrender the width stays at the picture's own 320, so the processor scales only the rows.
  scaler.Plan(xrender ? kNarrow : kW, kH);
  Shared image = MakeImage(d, visual, xrender ? kNarrow : kW, kH);

  Pixmap narrow = 0;
  Picture from = 0, to = 0;
  if (xrender) {
    narrow = XCreatePixmap(d, window, kNarrow, kH, 24);
    XRenderPictFormat* format = XRenderFindVisualFormat(d, visual);
    from = XRenderCreatePicture(d, narrow, format, 0, nullptr);
    to = XRenderCreatePicture(d, window, format, 0, nullptr);
    // A transform on the source picture maps window positions back to pixmap positions, so
    // widening 3 times takes a factor of 1/3: window columns 6, 7 and 8 all read pixmap column 2.
    XTransform scale = {
        {{XDoubleToFixed(1.0 / 3), 0, 0}, {0, XDoubleToFixed(1), 0}, {0, 0, XDoubleToFixed(1)}}};
    XRenderSetPictureTransform(d, from, &scale);
    XRenderSetPictureFilter(d, from, FilterNearest, nullptr, 0);
  }

  const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  const double wall0 = Seconds(CLOCK_MONOTONIC);
  for (int n = 0; n < pictures; ++n) {
    // The first picture falls through and is drawn below. Later turns put that same image again,
    // with the same sync and sleep as the other ways, so only the drawing is left out.
    if (way == "put" && n > 0) {
      XShmPutImage(d, window, gc, image.image, 0, 0, 0, 0, kW, kH, False);
      XSync(d, False);
      SleepUntilPicture(wall0, n + 1);
      continue;
    }
    for (int i = 0; i < kFrameBufferSize; ++i) {
      pixels[i] = static_cast<uint8_t>(27 + (i % 320 + i / 320 + n) % 44);
    }
    // The pixels use only the indices 27 to 70, so only those entries are set. The mask keeps each
    // value in the palette's 0 to 63.
    for (int e = 27; e < 71; ++e) {
      palette.entry[e] = DacColor{static_cast<uint8_t>((e * 3 + n) & 63), 0,
                                  static_cast<uint8_t>((e * 5 + n) & 63)};
    }
    scaler.Draw(pixels.data(), palette, PixelLayout{16, 8, 0},
                reinterpret_cast<uint8_t*>(image.image->data), image.image->bytes_per_line);
    if (xrender) {
      XShmPutImage(d, narrow, gc, image.image, 0, 0, 0, 0, kNarrow, kH, False);
      // The server takes requests in order, so the pixmap already holds this picture when it is
      // widened into the window.
      XRenderComposite(d, PictOpSrc, from, 0, to, 0, 0, 0, 0, 0, 0, kW, kH);
    } else {
      XShmPutImage(d, window, gc, image.image, 0, 0, 0, 0, kW, kH, False);
    }
    // The next turn writes into the same shared memory, so the server must have finished reading
    // it. The puts ask for no completion event, which leaves this wait as the only sign that it
    // has.
    XSync(d, False);
    SleepUntilPicture(wall0, n + 1);
  }
  const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
  const double wall = Seconds(CLOCK_MONOTONIC) - wall0;
  // Half a second of CPU time over 20 s prints as 2.50 %.
  std::printf("%s: %.2f %% of one core over %.1f s\n", way.c_str(), 100 * cpu / wall, wall);
  XCloseDisplay(d);
  return 0;
}
