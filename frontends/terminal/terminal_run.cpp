#include "frontends/terminal/terminal_run.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/emulated/standard_output.h"
#include "frontends/live/live_run.h"
#include "frontends/process/environment.h"
#include "frontends/terminal/color_choice.h"
#include "frontends/terminal/terminal_device.h"
#include "frontends/terminal/terminal_keys.h"

namespace {

// How long the terminal has to say what it is: a slow link's round trip.
constexpr int kAnswerTimeoutMs = 300;

// The locale's characters are UTF-8's, and the picture may be drawn in
// half blocks.
bool LocaleIsUtf8() {
  const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) {
    return false;
  }
  const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
  freelocale(locale);
  return utf8;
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

// The terminal's part of the live run: each retrace, the newest picture
// to the terminal as fast as it takes it, and its keys to the machine.
class TerminalShell final : public LiveShell {
 public:
  TerminalShell(TerminalDevice& terminal, ColorMode mode, bool synchronizedOutput, CellShape shape,
                const TerminalIdentity& identity)
      : terminal_(terminal),
        mode_(mode),
        shape_(shape),
        encoder_(mode, synchronizedOutput, ErasesInBackground(identity),
                 TakesPaletteInOneSequence(identity)) {
    LayOut();
  }

  void Retrace(EmulatedPc& pc, const Screen& screen) override {
    if (left_ || gone_) {
      return;
    }
    // Every retrace, shown or skipped: a row's motion is found from one
    // picture to the next.
    motion_.Update(screen.pixels);
    if (!ShowNewest(screen) || !HandOverKeys(pc)) {
      gone_ = true;
      PressStopKey(pc);
    }
  }

  // The closing lines go to the normal screen, the terminal as it was.
  void StandardOutput(const uint8_t* bytes, size_t count) override {
    if (!left_) {
      terminal_.Leave();
      left_ = true;
    }
    LiveShell::StandardOutput(bytes, count);
  }

  void End(EmulatedPc&) override { terminal_.Leave(); }

 private:
  void LayOut() {
    int columns = 0, rows = 0;
    terminal_.Size(columns, rows);
    layout_ = LayOutPicture(columns, rows, shape_);
    encoder_.Reset(layout_);
  }

  // What is left of the last picture goes first; only once it has all
  // gone is the newest drawn. False when the terminal is gone.
  bool ShowNewest(const Screen& screen) {
    if (terminal_.TakeResumed()) {
      // Back from Ctrl-Z on a fresh alternate screen: what was left of the
      // picture before the stop would land on it out of place.
      queue_.Drop();
      redrawWanted_ = true;
    }
    if (terminal_.TakeResized()) {
      redrawWanted_ = true;
    }
    if (!queue_.Send(terminal_)) {
      return false;
    }
    if (!queue_.Empty()) {
      return true;
    }
    if (redrawWanted_) {
      LayOut();
      redrawWanted_ = false;
    }
    sampler_.Sample(screen, layout_, mode_, motion_, cells_);
    encoder_.Encode(cells_, *screen.palette, queue_.Next());
    return queue_.Send(terminal_);
  }

  // False when the terminal is gone.
  bool HandOverKeys(EmulatedPc& pc) {
    uint8_t input[256];
    const long n = terminal_.ReadSome(input, sizeof input);
    if (n < 0) {
      return false;
    }
    events_.clear();
    if (n > 0) {
      keys_.Feed(input, static_cast<size_t>(n), events_);
    } else {
      keys_.Flush(events_);
    }
    for (const KeyEvent& e : events_) {
      pc.KeyArrives(e);
    }
    return true;
  }

  TerminalDevice& terminal_;
  ColorMode mode_;
  CellShape shape_;
  CellLayout layout_;
  CellEncoder encoder_;
  bool redrawWanted_ = false;
  bool gone_ = false;  // the terminal went away: show nothing more
  bool left_ = false;  // back on the normal screen for the closing lines
  PictureQueue queue_;
  std::vector<Cell> cells_;
  RowMotion motion_;
  CellSampler sampler_;
  TerminalKeyReader keys_;
  std::vector<KeyEvent> events_;
};

}  // namespace

int RunAdvertInTerminal(std::optional<ColorMode> colors) {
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
  const TerminalIdentity identity{answers.version,          answers.deviceAttributes,
                                  answers.paletteAnswered,  Environment("XTERM_VERSION"),
                                  Environment("TMUX"),      Environment("STY"),
                                  Environment("COLORTERM"), Environment("TERM")};
  const ColorMode mode = ChooseColorMode(identity, colors);
  if (mode == ColorMode::kPalette) {
    terminal.PaletteWillChange();
  }

  const CellShape shape =
      ShapeOfCells(answers.cellWidth, answers.cellHeight, answers.decodesUtf8 || LocaleIsUtf8());
  TerminalShell shell(terminal, mode, answers.synchronizedOutput, shape, identity);
  RunLive(shell);
  return 0;
}
