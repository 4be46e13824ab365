#include "frontends/cells/cell_run.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/cells/cell_picture.h"
#include "frontends/cells/picture_pacer.h"
#include "frontends/keys/terminal_keys.h"
#include "frontends/live/live_run.h"
#include "frontends/live/signals.h"

namespace {

// How long a retrace may wait for the terminal to take a picture: most of
// a retrace (14.3 ms), leaving the emulated PC its time.
constexpr auto kPictureBudget = std::chrono::milliseconds(10);
// How often the wait for the last answer before leaving looks again.
constexpr int kAnswerPollMs = 20;
// A palette chosen, not asked for, is taken only if told within this long:
// its questions and answers are about as many bytes as setting it back
// (kilobytes), so a line that carries them in this long gives it back in
// about a second once a key has come.
constexpr int kPaletteToldWithinMs = 400;

// The terminal's part of the live run: each retrace, the newest picture
// to the terminal as fast as it takes it, and its keys to the machine.
// How the picture goes to this terminal, as the start found it out.
struct ShellSettings {
  ColorMode mode;
  CellShape shape;
  bool synchronizedOutput;  // it takes a picture as one update
  // Each picture waits for the terminal's word that it has had the last
  // (the terminal answered at the start; a late answer turns it on too).
  bool asks;
  bool codePage437;  // the half blocks as the PC's own characters
};

class TerminalShell final : public LiveShell {
 public:
  // `input` has taken the answers at the start, and `typed` is what keys
  // came meanwhile.
  TerminalShell(TerminalLink& terminal, TerminalInput& input, const std::string& typed,
                const ShellSettings& settings, const TerminalIdentity& identity)
      : terminal_(terminal),
        input_(input),
        typed_(typed),
        pacer_(settings.asks),
        mode_(settings.mode),
        shape_(settings.shape),
        encoder_(settings.mode, settings.synchronizedOutput, ErasesInBackground(identity),
                 TakesPaletteInOneSequence(identity)) {
    if (settings.codePage437) {
      encoder_.UseCodePage437();
    }
    LayOut();
  }

  void Retrace(EmulatedPc& pc, const Screen& screen) override {
    if (left_ || gone_) {
      return;
    }
    // Every retrace, shown or skipped: a row's motion is found from one
    // picture to the next.
    motion_.Update(screen.pixels, screen.rowStores);
    NoteStop();
    const auto deadline = TerminalNow() + kPictureBudget;
    if (!HandOverKeys(pc) || !ShowNewest(screen, deadline)) {
      gone_ = true;
      PressStopKey(pc);
    }
  }

  // The closing lines go to the normal screen, the terminal as it was.
  void StandardOutput(const uint8_t* bytes, size_t count) override {
    if (!left_) {
      // Leaving is part of the closing lines: a stop signal while the
      // terminal takes neither ends the program as it would during them.
      BeginClosingLines();
      // No sequence left cut, and the last question's answer in, so that
      // it does not come to the shell after the advert has gone.
      const bool asked = pacer_.AnswerDue();
      const std::string rest = pacer_.RestOfSlice(TerminalNow());
      terminal_.WriteWhole(rest.data(), rest.size());
      if (!asked && pacer_.AnswerDue()) {
        Asked(TerminalNow());
      }
      terminal_.AnswerDue(pacer_.AnswerDue());
      AwaitAnswer();
      terminal_.AnswerDue(pacer_.AnswerDue());
      terminal_.Leave();
      left_ = true;
    }
    terminal_.ClosingLines(bytes, count);
  }

  void End(EmulatedPc&) override { terminal_.Leave(); }

 private:
  void LayOut() {
    int columns = 0, rows = 0;
    terminal_.Size(columns, rows);
    // A new font comes as a resize: where the link tells a cell's pixels,
    // the shape follows them (otherwise it stays as the terminal said).
    int width = 0, height = 0;
    terminal_.CellPixels(width, height);
    const CellShape told = ShapeOfCells(width, height, shape_.pixelRows == 2);
    if (width > 0 && told.width == width && told.height == height) {
      shape_ = told;
    }
    layout_ = LayOutPicture(columns, rows, shape_);
    encoder_.Reset(layout_);
  }

  // What is left of the last picture goes first; only once it has all
  // gone, and the terminal has said it has had it, is the newest drawn.
  // False when the terminal is gone.
  bool ShowNewest(const Screen& screen, TerminalInput::Moment deadline) {
    if (terminal_.TakeResumed()) {
      // Back from Ctrl-Z on a fresh alternate screen: what was left of the
      // picture before the stop would land on it out of place, and its
      // question may not have gone.
      pacer_.Drop();
      terminal_.AnswerDue(false);
      redrawWanted_ = true;
    }
    if (terminal_.TakeResized()) {
      redrawWanted_ = true;
    }
    if (!Send(deadline, true)) {
      return false;
    }
    if (!pacer_.Ready(TerminalNow())) {
      return true;
    }
    if (redrawWanted_) {
      LayOut();
      redrawWanted_ = false;
    }
    sampler_.Sample(screen, layout_, mode_, motion_, cells_);
    encoder_.Encode(cells_, *screen.palette, pacer_.NewPicture());
    return Send(deadline, false);
  }

  // Sends what the pacer lets go until `deadline`, waiting meanwhile for
  // the terminal to take it and to answer, so that where it keeps up a
  // picture goes whole in one retrace. Once the whole picture is on its
  // way, the answer to its question is waited for only with
  // `awaitLastAnswer` (before the next picture): the next retrace's keys
  // bring it in, and a wait now would only wake the run once more for each
  // picture. False when the terminal is gone.
  bool Send(TerminalInput::Moment deadline, bool awaitLastAnswer) {
    for (;;) {
      const TerminalInput::Moment now = TerminalNow();
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
      NoteCarried(now);
      const std::string_view bytes = pacer_.Sendable(now);
      if (bytes.empty()) {
        const bool awaited = awaitLastAnswer || pacer_.RestAfterAnswer();
        if (!pacer_.AnswerDue() || !awaited || left <= 0 ||
            !terminal_.WaitForInput(static_cast<int>(left))) {
          return true;
        }
        if (!ReadInput()) {
          return false;
        }
        continue;
      }
      const Result<size_t> n = terminal_.WriteSome(bytes.data(), bytes.size());
      if (!n) {
        return false;
      }
      if (*n > 0) {
        const TerminalInput::Moment sent = TerminalNow();
        if (pacer_.Sent(*n, sent)) {
          Asked(sent);
          terminal_.AnswerDue(true);
        }
        continue;
      }
      if (left <= 0 || !terminal_.WaitForRoom(static_cast<int>(left))) {
        return true;  // the rest in a later retrace
      }
    }
  }

  // How far the link's bytes have gone, where it tells: the pacer holds
  // back what would wait in its queue.
  void NoteCarried(TerminalInput::Moment now) {
    LinkCarriage carriage;
    if (terminal_.Carried(carriage)) {
      pacer_.Carried(carriage, now);
      if (pacer_.AnswerDue()) {
        input_.AwaitAnswers(pacer_.AnswerDeadline());
      }
    }
  }

  // The question at a slice's end went at `now`: its answer is awaited as
  // long as the pacer waits for it, and kept apart from keys meanwhile.
  void Asked(TerminalInput::Moment now) {
    input_.ExpectCursorReport();
    input_.AwaitAnswers(now + PicturePacer::kAnswerPatience);
  }

  // What the terminal sent: keys kept for the machine, answers taken.
  // False when the terminal is gone.
  bool ReadInput() {
    uint8_t input[256];
    const Result<size_t> n = terminal_.ReadSome(input, sizeof input);
    if (!n) {
      return false;
    }
    const TerminalInput::Moment now = TerminalNow();
    replies_.clear();
    input_.Feed(input, *n, now, typed_, replies_);
    input_.Wait(now, typed_);
    for (const TerminalReply& reply : replies_) {
      // Answers come in the order asked: the pacer's, or the device
      // attributes that end those of the start, are the last on their way.
      bool last = false;
      if (reply.kind == TerminalReplyKind::kCursorPosition) {
        last = pacer_.AnswerDue();
        pacer_.Answered(now, last ? terminal_.RoundTrip() : TerminalInput::Moment{0});
        terminal_.AnswerDue(pacer_.AnswerDue());
      } else if (reply.kind == TerminalReplyKind::kDeviceAttributes) {
        pacer_.StartAsking();  // it answers after all, only late
        last = !pacer_.AnswerDue();
      }
      if (last) {
        input_.AnswersCame();
      }
    }
    return true;
  }

  // A stop signal cuts short the wait for an answer (picture_pacer.h).
  void NoteStop() {
    if (StopSignalCame() != 0) {
      pacer_.StopCame(TerminalNow());
    }
  }

  // Before leaving: the answer to the last question, read and let go, for
  // as long as it is waited for during the run, or once a stop signal has
  // come until the terminal is taken to take nothing.
  void AwaitAnswer() {
    const auto until = TerminalNow() + PicturePacer::kAnswerPatience;
    for (;;) {
      NoteStop();
      const TerminalInput::Moment now = TerminalNow();
      if (!pacer_.AnswerDue() || now >= until || pacer_.Stalled(now)) {
        return;
      }
      if (terminal_.WaitForInput(kAnswerPollMs) && !ReadInput()) {
        return;
      }
    }
  }

  // The keys that came to the machine; the terminal's replies, however
  // late or cut, are no keys. False when the terminal is gone.
  bool HandOverKeys(EmulatedPc& pc) {
    if (!ReadInput()) {
      return false;
    }
    events_.clear();
    keys_.Feed(reinterpret_cast<const uint8_t*>(typed_.data()), typed_.size(), events_);
    typed_.clear();
    for (const KeyEvent& e : events_) {
      pc.KeyArrives(e);
    }
    return true;
  }

  TerminalLink& terminal_;
  TerminalInput& input_;
  std::string typed_;  // whole keys from the input, for the key reader
  std::vector<TerminalReply> replies_;
  PicturePacer pacer_;
  ColorMode mode_;
  CellShape shape_;
  CellLayout layout_;
  CellEncoder encoder_;
  bool redrawWanted_ = false;
  bool gone_ = false;  // the terminal went away: show nothing more
  bool left_ = false;  // back on the normal screen for the closing lines
  std::vector<Cell> cells_;
  RowMotion motion_;
  CellSampler sampler_;
  TerminalKeyReader keys_;
  std::vector<KeyEvent> events_;
};

}  // namespace

ColorMode RunAdvertInCells(TerminalLink& link, TerminalInput& input, const std::string& typed,
                           const TerminalAnswers& answers, const CellRunSettings& settings) {
  std::string keys = typed;
  ColorMode mode = ChooseColorMode(settings.identity, settings.colors);
  if (mode == ColorMode::kPalette) {
    const int patience = settings.colors ? settings.answerTimeoutMs
                                         : std::min(settings.answerTimeoutMs, kPaletteToldWithinMs);
    const PaletteBack back =
        AskPalette(link, input, patience, keys, TakesPaletteInOneSequence(settings.identity));
    if (back.whole || settings.colors) {
      link.PaletteWillChange(back.bytes);
    } else {
      // Too slow to give the palette back in time: the 24-bit colours that
      // a terminal which repaints by its palette takes too.
      mode = ColorMode::kDirect;
    }
  }
  // A terminal that draws the half block in UTF-8 two cells wide would
  // show each row twice as wide, run on: it gets coloured spaces, which
  // are one cell in every terminal. (Code page 437's half blocks are one
  // byte, one cell.)
  const bool halfBlocks = settings.halfBlocks && (settings.codePage437 || !answers.halfBlockWide);
  const CellShape shape = ShapeOfCells(answers.cellWidth, answers.cellHeight, halfBlocks);
  const ShellSettings shellSettings{mode, shape, answers.synchronizedOutput, answers.answered,
                                    settings.codePage437};
  TerminalShell shell(link, input, keys, shellSettings, settings.identity);
  RunLive(shell);
  return mode;
}
