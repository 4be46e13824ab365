// terminal-bytes: what the terminal front end sends, on the virtual clock.
//
//   terminal-bytes [COLUMNS ROWS]      (default 160 x 60)
//
// Runs the advert through the cell encoder for every colouring and prints
// the first whole picture's size, and the bytes a picture and a second of
// steady scrolling (retraces 600 to 2,600), against repainting every cell
// of every picture.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "advert/advert.h"
#include "display/emulated/emulated_pc.h"
#include "display/emulated/vga_timing.h"
#include "frontends/steps/column_steps.h"
#include "frontends/cells/cell_picture.h"

namespace {

constexpr uint64_t kSteadyFrom = 600, kSteadyTo = 2600;

struct Figures {
  size_t firstPicture = 0;
  double steadyPerPicture = 0;
  double steadyPerSecond = 0;
};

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
      encoder.Reset(layout);
    }
    bytes.clear();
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
  ActiveMachine active(pc);
  StartAdvert();
  PressKeyAtColumnStep(pc, kSteadyTo);
  ScrollUntilKey();
  const double seconds = static_cast<double>(kSteadyTo - kSteadyFrom) * vga::kDotsPerFrame /
                         static_cast<double>(vga::kPixelClockHz);
  f.steadyPerPicture = static_cast<double>(steady) / static_cast<double>(kSteadyTo - kSteadyFrom);
  f.steadyPerSecond = static_cast<double>(steady) / seconds;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const int columns = argc > 2 ? std::atoi(argv[1]) : 160;
  const int rows = argc > 2 ? std::atoi(argv[2]) : 60;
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
