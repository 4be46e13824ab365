// terminal-bytes: what the terminal front end sends, on the virtual clock.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "advert/advert.h"
#include "bench/bench_arguments.h"
#include "display/emulated/emulated_pc.h"
#include "display/emulated/vga_timing.h"
#include "frontends/cells/cell_picture.h"
#include "frontends/process/whole_number.h"
#include "frontends/steps/column_steps.h"

namespace {

// Runs the advert on an emulated PC and counts the bytes the cell encoder makes of each retrace,
// without sending them anywhere. main calls Measure twice for each colouring, once sending only
// changes and once repainting every cell, and prints the two side by side. With the virtual clock,
// the rate a second is worked out from the VGA's timing and does not depend on how fast this
// machine runs.
constexpr char kHelp[] =
    "usage: terminal-bytes [COLUMNS ROWS]      (default 160 x 60)\n"
    "\n"
    "What the terminal front end sends, on the virtual clock: runs the advert\n"
    "through the cell encoder for every colouring at COLUMNS x ROWS cells and\n"
    "prints, a line for each, the first whole picture's size, and the bytes a\n"
    "picture and KB a second of steady scrolling (retraces 600 to 2,600); in\n"
    "brackets, the KB a second were every cell of every picture repainted,\n"
    "which shows what sending only the changes saves.\n";
constexpr uint64_t kMostCells = 1000;  // more columns or rows than any terminal has
// The range is half open: retraces 600 to 2,599, which is 2,000 pictures.
constexpr uint64_t kSteadyFrom = 600, kSteadyTo = 2600;

struct Figures {
  size_t firstPicture = 0;
  double steadyPerPicture = 0;
  double steadyPerSecond = 0;
};

// Encoder, clock and PC are made anew in each call, so no colouring profits from what an earlier
// one has already sent.
Figures Measure(int columns, int rows, ColorMode mode, bool repaintAll) {
  const CellLayout layout = LayOutPicture(columns, rows);
  CellEncoder encoder(mode, true, true, true);  // the palette in one OSC 4, as xterm takes it
  encoder.Reset(layout);
  VirtualClock clock;
  EmulatedPc pc(clock);
  pc.SetStandardOutput([](const uint8_t*, size_t) {});
  std::vector<Cell> cells;
  RowMotion motion;
  CellSampler sampler;
  std::string bytes;
  Figures f;
  size_t steady = 0;
  bool first = true;
  pc.SetRetraceObserver([&](const Screen& screen) {
    if (repaintAll) {
      // Makes the encoder forget what the terminal shows, so that the next Encode has to paint
      // every cell.
      encoder.Reset(layout);
    }
    bytes.clear();
    // The sampler reads the motion, so it is brought up to date with this picture first. All of
    // this runs at every retrace, also outside the steady range, because the encoder's savings
    // rest on the pictures before.
    motion.Update(screen.pixels);
    sampler.Sample(screen, layout, mode, motion, cells);
    encoder.Encode(cells, *screen.palette, bytes);
    if (first) {
      f.firstPicture = bytes.size();
      first = false;
    }
    if (screen.retrace >= kSteadyFrom && screen.retrace < kSteadyTo) {
      steady += bytes.size();
    }
  });
  // The advert's phases take no machine as an argument, so pc has to be the active one before
  // StartAdvert. The observer is already set by then and sees the first picture.
  ActiveMachine active(pc);
  StartAdvert();
  // Has to come before ScrollUntilKey, which returns only for a key. At one retrace a column step,
  // 2,600 steps on top of the start-up carry the run past the end of the steady range.
  PressKeyAtColumnStep(pc, kSteadyTo);
  ScrollUntilKey();
  // 2,000 frames at the VGA's dots a frame and pixel clock, about 28.5 s.
  const double seconds = static_cast<double>(kSteadyTo - kSteadyFrom) * vga::kDotsPerFrame /
                         static_cast<double>(vga::kPixelClockHz);
  f.steadyPerPicture = static_cast<double>(steady) / static_cast<double>(kSteadyTo - kSteadyFrom);
  f.steadyPerSecond = static_cast<double>(steady) / seconds;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> done =
          bench::AnswerHelpOrRefuse(argc, argv, "terminal-bytes", kHelp, 2)) {
    return *done;
  }
  // After this argc is 1 or 3, as more than two operands were refused above; argc > 2 below
  // therefore means both were given.
  if (argc == 2) {
    return bench::Refuse("terminal-bytes", "both COLUMNS and ROWS, or neither");
  }
  const std::optional<uint64_t> givenColumns =
      argc > 2 ? ParseWholeNumber(argv[1], kMostCells) : 160;
  const std::optional<uint64_t> givenRows = argc > 2 ? ParseWholeNumber(argv[2], kMostCells) : 60;
  if (!givenColumns || !givenRows || *givenColumns == 0 || *givenRows == 0) {
    return bench::Refuse("terminal-bytes", "COLUMNS and ROWS are whole numbers from 1 to 1000");
  }
  const int columns = static_cast<int>(*givenColumns), rows = static_cast<int>(*givenRows);
  struct Named {
    ColorMode mode;
    const char* name;
  } modes[] = {{ColorMode::kPalette, "palette"},
               {ColorMode::kDirect, "direct"},
               {ColorMode::kCube256, "256"},
               {ColorMode::kBasic16, "16"}};
  for (const Named& m : modes) {
    const Figures sent = Measure(columns, rows, m.mode, false);
    const Figures naive = Measure(columns, rows, m.mode, true);
    std::printf(
        "%-7s at %d x %d cells: first picture %zu bytes; steady %.0f bytes a picture, %.1f KB/s "
        "(every cell every picture: %.1f KB/s)\n",
        m.name, columns, rows, sent.firstPicture, sent.steadyPerPicture,
        sent.steadyPerSecond / 1000, naive.steadyPerSecond / 1000);
  }
  return 0;
}
