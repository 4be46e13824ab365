// What a terminal answers the questions at the start, as it comes down the
// line in any pieces, read into what the terminal said: any bytes give
// a cell's size that is unknown or one a cell can have, a picture laid out
// inside the terminal by it, and palette-back bytes within their bound.
//
// The input: a byte of the piece's size, two of the terminal's columns and
// rows, then what the terminal sends.

#include <algorithm>
#include <cstring>

#include "frontends/cells/cell_layout.h"
#include "frontends/cells/terminal_questions.h"
#include "fuzz_input.h"

namespace {

// A terminal that sends `bytes`, `piece` at a read, and then goes away.
class ScriptedTerminal final : public TerminalLink {
 public:
  ScriptedTerminal(const uint8_t* bytes, size_t count, size_t piece)
      : bytes_(bytes), count_(count), piece_(piece) {}

  Result<size_t> WriteSome(const char*, size_t count) override { return count; }
  bool WaitForRoom(int) override { return true; }
  void WriteWhole(const char*, size_t) override {}
  bool WaitForInput(int) override { return true; }
  Result<size_t> ReadSome(uint8_t* bytes, size_t capacity) override {
    if (at_ == count_) {
      return TerminalGone();
    }
    const size_t n = std::min({piece_, capacity, count_ - at_});
    std::memcpy(bytes, bytes_ + at_, n);
    at_ += n;
    return n;
  }
  void Size(int& columns, int& rows) override { columns = rows = 0; }
  void CellPixels(int& width, int& height) override { width = height = 0; }
  bool TakeResized() override { return false; }
  bool TakeResumed() override { return false; }
  void AnswerDue(bool) override {}
  void PaletteWillChange(const std::string&) override {}
  void Leave() override {}
  void ClosingLines(const uint8_t*, size_t) override {}


 private:
  const uint8_t* bytes_;
  size_t count_, piece_;
  size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kChoices = 3;
  if (size < kChoices) {
    return 0;
  }
  const size_t piece = data[0] % 32 + 1;
  const int columns = data[1] * 2, rows = data[2];
  ScriptedTerminal terminal(data + kChoices, size - kChoices, piece);
  TerminalInput input;
  std::string keys;
  const TerminalAnswers answers = AskTerminal(terminal, input, 1000, true, keys);
  const PaletteBack back = AskPalette(terminal, input, 1000, keys);

  const bool known = answers.cellWidth != 0 || answers.cellHeight != 0;
  MustHold(!known || (answers.cellWidth >= 1 && answers.cellWidth <= kLargestCellPixels &&
                      answers.cellHeight >= 1 && answers.cellHeight <= kLargestCellPixels),
           "a cell's size unknown or one a cell can have");
  for (const bool halfBlocks : {true, false}) {
    const CellShape shape = ShapeOfCells(answers.cellWidth, answers.cellHeight, halfBlocks);
    const CellLayout layout = LayOutPicture(columns, rows, shape);
    MustHold(layout.left + layout.width <= columns && layout.top + layout.height <= rows,
             "the picture inside the terminal");
    MustHold(std::all_of(layout.sourceX.begin(), layout.sourceX.end(),
                         [](uint16_t x) { return x < kScreenWidth; }) &&
                 std::all_of(layout.sourceY.begin(), layout.sourceY.end(),
                             [](uint16_t y) { return y < kScreenHeight; }),
             "every sample inside the frame");
  }
  MustHold(back.bytes.size() <= kLongestPaletteBack, "the palette back within its bound");
  MustHold(keys.size() <= 2 * (size - kChoices), "no keys made up beyond what came");
  return 0;
}
