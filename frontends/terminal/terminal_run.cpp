#include "frontends/terminal/terminal_run.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "advert/advert.h"
#include "display/emulated/standard_output.h"
#include "frontends/live/live_run.h"
#include "frontends/live/signals.h"
#include "frontends/terminal/colour_choice.h"
#include "frontends/terminal/terminal_device.h"
#include "frontends/terminal/terminal_keys.h"

namespace {

// How long the terminal has to say what it is: a slow link's round trip.
constexpr int kAnswerTimeoutMs = 300;

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

// The pictures on their way to the terminal. Only one is ever queued:
// while it has not all gone out, the retraces' pictures are skipped, and
// the next one drawn is the newest, so a slow link shows fewer pictures,
// never late ones, and nothing piles up.
class PictureQueue {
 public:
  bool Empty() const { return sent_ == bytes_.size(); }
  std::string& Next() {
    bytes_.clear();
    sent_ = 0;
    return bytes_;
  }
  // Forgets what is left of a picture cut short, whose screen is gone.
  void Drop() { Next(); }
  // False when the terminal is gone.
  bool Send(TerminalDevice& terminal) {
    while (!Empty()) {
      const long n = terminal.WriteSome(bytes_.data() + sent_, bytes_.size() - sent_);
      if (n < 0) {
        return false;
      }
      if (n == 0) {
        return true;  // full for now
      }
      sent_ += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  std::string bytes_;
  size_t sent_ = 0;
};

}  // namespace

int RunAdvertInTerminal(std::optional<ColourMode> colours) {
  TerminalDevice terminal;
  std::string error;
  if (!terminal.Open(error)) {
    std::fprintf(stderr, "advert: %s\n", error.c_str());
    return 1;
  }
  terminal.Enter();
  const TerminalAnswers answers = terminal.Ask(kAnswerTimeoutMs, !LocaleNamesAnEncoding());
  if (answers.decodesUtf8) {
    TerminalDecodesUtf8();
  }
  const ColourMode mode = ChooseColourMode(
      {answers.version, Environment("XTERM_VERSION"), Environment("TMUX"), Environment("STY")},
      colours);
  if (mode == ColourMode::kPalette) {
    terminal.PaletteWillChange();
  }

  int columns = 0, rows = 0;
  terminal.Size(columns, rows);
  CellLayout layout = LayOutPicture(columns, rows);
  CellEncoder encoder(mode, answers.synchronizedOutput);
  encoder.Reset(layout);
  bool redrawWanted = false;
  bool gone = false;  // the terminal went away: show nothing more
  bool left = false;  // back on the normal screen for the closing lines
  PictureQueue queue;
  std::vector<Cell> cells;
  RowMotion motion;
  CellSampler sampler;
  TerminalKeyReader keys;
  std::vector<KeyEvent> events;

  RealTimeClock clock;
  EmulatedPc pc(clock);
  pc.SetStandardOutput([&](const uint8_t* bytes, size_t count) {
    if (!left) {
      terminal.Leave();
      left = true;
    }
    WriteClosingLines(bytes, count);
  });
  pc.SetRetraceObserver([&](const Screen& screen) {
    if (TakeSignalAsKey()) {
      PressStopKey(pc);
    }
    if (left || gone) {
      return;
    }
    // Every retrace, shown or skipped: a row's motion is found from one
    // picture to the next.
    motion.Update(screen.pixels);
    if (terminal.TakeResumed()) {
      // Back from Ctrl-Z on a fresh alternate screen: what was left of the
      // picture before the stop would land on it out of place.
      queue.Drop();
      redrawWanted = true;
    }
    if (terminal.TakeResized()) {
      redrawWanted = true;
    }
    if (!queue.Send(terminal)) {
      gone = true;
      PressStopKey(pc);
      return;
    }
    if (queue.Empty()) {
      if (redrawWanted) {
        terminal.Size(columns, rows);
        layout = LayOutPicture(columns, rows);
        encoder.Reset(layout);
        redrawWanted = false;
      }
      sampler.Sample(screen, layout, mode, motion, cells);
      encoder.Encode(cells, *screen.palette, queue.Next());
      if (!queue.Send(terminal)) {
        gone = true;
        PressStopKey(pc);
        return;
      }
    }
    uint8_t input[256];
    const long n = terminal.ReadSome(input, sizeof input);
    if (n < 0) {
      gone = true;
      PressStopKey(pc);
      return;
    }
    events.clear();
    if (n > 0) {
      keys.Feed(input, static_cast<size_t>(n), events);
    } else {
      keys.Flush(events);
    }
    for (const KeyEvent& e : events) {
      pc.KeyArrives(e);
    }
  });

  ActiveMachine active(pc);
  RunAdvert();
  EndOfRun();
  terminal.Leave();
  return 0;
}
