// The advert in a web page: the same run on the same emulated PC, shown in
// the page's canvas.
//
// The program waits for the retrace in a loop, as on the PC; in a page,
// control must go back to the browser between animation frames. The
// real-time clock therefore waits by returning to the browser until its
// next animation frame (Asyncify keeps the program's stack meanwhile):
// each animation frame, the machine lives through every retrace whose
// time has come, at 70.086 Hz whatever the display's rate, and the newest
// picture is shown. After a stall (a hidden tab) the clock jumps to the
// present, as it does natively.
//
//   ?step=N   holds the picture after the start-up and N column steps, on
//             the virtual clock, as advert-dump N does.
//
// Where the browser asks for less motion the page starts with a still
// picture (--still) and plays the advert only when asked.
//
// Words given to the page (in its address, or in the page itself) are the
// advert's in every one of these, or, where they are not good, the page
// says why and shows nothing else.

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/emulated/code_page_437.h"
#include "display/emulated/scan_codes.h"
#include "display/emulated/text_screen.h"
#include "display/emulated/vga_dac.h"
#include "frontends/keys/pc_keys.h"
#include "frontends/live/live_run.h"
#include "frontends/process/whole_number.h"
#include "frontends/steps/column_steps.h"
#include "frontends/texts/texts.h"
#include "frontends/web/page.h"
#include "frontends/web/screen_picture.h"
#include "frontends/web/texts_problem.h"

namespace {

// The still picture for less motion: both bands written, the board's name
// and first number in the upper one.
constexpr uint64_t kStillStep = 1160;
// The text screen changes only when the cursor blinks: every 8 retraces.
constexpr uint64_t kCursorPhaseRetraces = 8;
constexpr double kNanosecondsPerMillisecond = 1e6;

int64_t DotsToNanoseconds(vga::Dots dots) {
  return static_cast<int64_t>(static_cast<double>(dots) * 1e9 / vga::kPixelClockHz);
}

ScreenPicture picture;
bool pictureIsNew = false;
bool pictureTaken = false;
int canvasW = 1;  // the canvas's size in device pixels, as the page says
int canvasH = 1;
EmulatedPc* machine = nullptr;
bool running = false;
uint64_t newestRetrace = 0;
int64_t runEpochNanoseconds = 0;  // when the live run's moment 0 was, as near as may be

void Show(const Screen& screen) {
  newestRetrace = screen.retrace;
  // The text screen changes only with the cursor's blinking, after the
  // program: drawn again when that does.
  static uint64_t textPhase = ~uint64_t{0};
  if (screen.mode == kTextMode) {
    if (screen.retrace / kCursorPhaseRetraces == textPhase) {
      return;
    }
    textPhase = screen.retrace / kCursorPhaseRetraces;
  }
  picture.Take(screen);
  pictureIsNew = true;
  pictureTaken = true;
}

// The GPU's part, where the page scales: the taps, planned again when the
// canvas or the source changes size, and each picture's source and colors.
struct GpuPlan {
  int canvasW = 0;
  int canvasH = 0;
  int sourceW = 0;
  int sourceH = 0;
};
GpuPlan gpuPlan;
std::optional<bool> scalesItself;  // whether the page scales; asked once

void PresentSource() {
  const int sw = picture.SourceWidth();
  const int sh = picture.SourceHeight();
  if (gpuPlan.canvasW != canvasW || gpuPlan.canvasH != canvasH || gpuPlan.sourceW != sw ||
      gpuPlan.sourceH != sh) {
    gpuPlan = GpuPlan{canvasW, canvasH, sw, sh};
    const PictureRect rect = FitPicture(canvasW, canvasH);
    const std::vector<uint8_t> columns =
        PictureScaler::TapTexels(PictureScaler::PlanAxis(sw, rect.w));
    const std::vector<uint8_t> rows = PictureScaler::TapTexels(PictureScaler::PlanAxis(sh, rect.h));
    page::PlanScaling(canvasW, canvasH, rect, columns.data(), rows.data(), sw, sh);
  }
  std::array<uint8_t, 4 * kPaletteEntries> colors{};
  for (size_t e = 0; e < kPaletteEntries; ++e) {
    const DacColor& c = picture.Palette().entry[e];
    colors[4 * e] = DacLevelTo8Bit(c.red);
    colors[4 * e + 1] = DacLevelTo8Bit(c.green);
    colors[4 * e + 2] = DacLevelTo8Bit(c.blue);
    colors[4 * e + 3] = 0xFF;
  }
  page::PresentSource(picture.Entries(), sw, sh, colors.data());
}

void PresentNewest() {
  if (!scalesItself) {
    scalesItself = page::ScalesItself();
  }
  if (pictureIsNew && *scalesItself) {
    PresentSource();
    pictureIsNew = false;
  }
  if (pictureIsNew) {
    const uint8_t* rgba = picture.Canvas(canvasW, canvasH);
    if (picture.Changed().w > 0) {
      page::Present(rgba, canvasW, canvasH, picture.Changed());
    }
    pictureIsNew = false;
  }
}

// The real-time clock's wait: the newest picture goes up, and the browser
// has control until an animation frame finds the moment come.
void SleepUntilAnimationFrame(int64_t wake) {
  do {
    PresentNewest();
    page::WaitForAnimationFrame();
  } while (RealTimeClock::MonotonicNanoseconds() < wake);
}

void ToPage(const uint8_t* bytes, size_t count) {
  const std::string utf8 = CodePage437ToUtf8(bytes, count);
  page::StandardOutput(utf8.data(), utf8.size());
}

EM_BOOL KeyEvent_(int type, const EmscriptenKeyboardEvent* e, void*) {
  // The browser keeps its own keys (full screen, its tools, its shortcuts),
  // by the page's rule, the one its keys before the run go by too.
  const bool browsers = page::BrowsersKey(e->code, e->ctrlKey, e->metaKey);
  if (running) {
    if (const std::optional<PcKey> key = PcKeyForCode(e->code, e->ctrlKey)) {
      machine->KeyArrives({key->scanCode, key->extended, type == EMSCRIPTEN_EVENT_KEYDOWN});
    }
  }
  return browsers ? EM_FALSE : EM_TRUE;
}

// A click or a tap on the picture is a key, for those without a keyboard.
void Tap() {
  if (running) {
    machine->PressAndRelease(scan::kSpace);
  }
}

EM_BOOL MouseDown(int, const EmscriptenMouseEvent* e, void*) {
  if (e->button == 0) {
    Tap();
  }
  return EM_FALSE;
}

EM_BOOL TouchStart(int, const EmscriptenTouchEvent*, void*) {
  Tap();
  return EM_TRUE;  // no mouse event made up after it: one tap, one key
}

// The page's part of the live run.
class PageShell final : public LiveShell {
 public:
  void Start(EmulatedPc& pc) override {
    machine = &pc;
    runEpochNanoseconds = RealTimeClock::MonotonicNanoseconds() - DotsToNanoseconds(kLiveRunStart);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, KeyEvent_);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, KeyEvent_);
    emscripten_set_mousedown_callback("#screen", nullptr, EM_FALSE, MouseDown);
    emscripten_set_touchstart_callback("#screen", nullptr, EM_FALSE, TouchStart);
    running = true;
    const std::string early = page::Started();
    if (const std::optional<PcKey> key = PcKeyForCode(early, false)) {
      pc.PressAndRelease(key->scanCode, key->extended);
    }
  }
  void Retrace(EmulatedPc&, const Screen& screen) override { Show(screen); }
  void StandardOutput(const uint8_t* bytes, size_t count) override { ToPage(bytes, count); }
  [[noreturn]] void End(EmulatedPc& pc) override {
    running = false;
    // The page is the browser's again: its keys and taps do what they do
    // on any page.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback("#screen", nullptr, EM_FALSE, nullptr);
    emscripten_set_touchstart_callback("#screen", nullptr, EM_FALSE, nullptr);
    page::Ended(0);
    // The PC after the program: the text screen, its cursor blinking.
    // Nothing else moves there, so the page sleeps from one blink to the
    // next instead of waking at every animation frame. Left alone a while,
    // it rests with the cursor shown, drawing nothing until its user does
    // something; the machine then jumps to the present, as after a stall, and
    // the cursor blinks again.
    for (;;) {
      if (text::CursorShown(newestRetrace) && page::RestDue()) {
        page::RestUntilActivity();
      }
      const uint64_t blink = (newestRetrace / kCursorPhaseRetraces + 1) * kCursorPhaseRetraces;
      const int64_t wake = runEpochNanoseconds + DotsToNanoseconds(vga::RetraceStart(blink));
      const int64_t now = RealTimeClock::MonotonicNanoseconds();
      if (wake > now) {
        page::WaitMilliseconds(static_cast<double>(wake - now) / kNanosecondsPerMillisecond);
      }
      pc.Idle(blink - newestRetrace);
      PresentNewest();
    }
  }
};

void ShowLive() {
  PageShell shell;
  LiveSettings settings;
  settings.sleep = SleepUntilAnimationFrame;
  settings.stall = kRefreshStall;
  settings.consoleShowsStandardOutput = true;
  RunLive(shell, settings);
}

void HoldStep(uint64_t steps) {
  static VirtualClock clock;
  static EmulatedPc pc(clock);
  machine = &pc;
  {
    ActiveMachine active(pc);
    RunToColumnStep(pc, steps);
  }
  Show(pc.CurrentScreen());
  PresentNewest();
}

int HoldColumnStep(const char* count) {
  const std::optional<uint64_t> steps = ParseWholeNumber(count, kMostColumnSteps);
  if (!steps) {
    page::Refused("step= is a number of column steps, 0 to 100000000");
    return 2;
  }
  HoldStep(*steps);
  return 0;
}

bool textsRefused = false;

}  // namespace

extern "C" {

// The page's canvas has a new size, in device pixels: the picture is
// drawn again at once, whether or not the run is moving.
EMSCRIPTEN_KEEPALIVE void advert_canvas_size(int w, int h) {
  canvasW = w;
  canvasH = h;
  if (pictureTaken) {
    pictureIsNew = true;
    PresentNewest();
  }
}

// The page's words into the advert's block, called by the page before
// main: the run never starts where they are not good, the page having said
// why. Apart from main, so that Asyncify, which must be able to stop and
// resume main's every call, has none of this to carry: it never waits.
EMSCRIPTEN_KEEPALIVE void advert_take_texts() {
  const std::optional<BoardTexts> texts = page::GivenTexts();
  if (!texts) {
    return;
  }
  if (const std::optional<TextsProblem> problem = PutTexts(*texts, advertTexts)) {
    page::Refused(("These words cannot be shown: " + SayProblem(*problem)).c_str());
    textsRefused = true;
  }
}

// The number of the newest retrace shown, and how many the machine lived
// through: the first moves at 70.086 Hz, the second falls behind it only
// after a stall.
EMSCRIPTEN_KEEPALIVE double advert_newest_retrace() {
  return static_cast<double>(newestRetrace);
}
EMSCRIPTEN_KEEPALIVE double advert_retraces_shown() {
  return machine ? static_cast<double>(machine->RetracesShown()) : 0;
}

}  // extern "C"

int main(int argc, char** argv) {
  if (textsRefused) {
    return 2;
  }
  if (argc == 3 && std::string_view(argv[1]) == "--step") {
    return HoldColumnStep(argv[2]);
  }
  if (argc == 2 && std::string_view(argv[1]) == "--still") {
    HoldStep(kStillStep);
    page::WaitForPlay();
  }
  ShowLive();
  return 0;
}
