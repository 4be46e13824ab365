#include "frontends/cells/terminal_questions.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <vector>

#include "display/display.h"
#include "frontends/process/whole_number.h"

namespace {

// Whether the terminal decodes UTF-8: "é" as two bytes, and the cursor's
// place after it.
constexpr char kEncodingQuestion[] = "\033[H\xC3\xA9\033[6n";
constexpr char kCursorInSecondColumn[] = "1;2";
// How wide the terminal draws the upper half block, whose width East Asian
// Width leaves to the terminal: one that takes such characters as wide
// (a CJK locale's, a board client's) leaves the cursor in the third column.
constexpr char kHalfBlockQuestion[] = "\033[H\xE2\x96\x80\033[6n";
constexpr char kCursorInThirdColumn[] = "1;3";
// Answers later than the wait for them at the start (a slow link, a busy
// terminal) are still answers, not keys: for this long after the
// questions, what may begin one is held until it is whole, as the
// pictures' own questions are waited for.
constexpr auto kLateAnswers = std::chrono::seconds(5);

// The wait for answers asked at `asked`, at most `timeoutMs`; what comes
// meanwhile and for kLateAnswers is held apart from keys.
TerminalInput::Moment AwaitAnswers(TerminalInput& input, TerminalInput::Moment asked,
                                   int timeoutMs) {
  const auto deadline = asked + std::chrono::milliseconds(timeoutMs);
  input.AwaitAnswers(std::max<TerminalInput::Moment>(deadline, asked + kLateAnswers));
  return deadline;
}

// The cell's size from a window report's parameters, "6;height;width",
// each side within what a cell can be; false for any other report.
bool CellSizeOf(std::string_view report, int& width, int& height) {
  constexpr std::string_view kCellSize = "6;";
  if (!report.starts_with(kCellSize)) {
    return false;
  }
  report.remove_prefix(kCellSize.size());
  const size_t semicolon = report.find(';');
  if (semicolon == std::string_view::npos) {
    return false;
  }
  const auto h = ParseWholeNumber(report.substr(0, semicolon), kLargestCellPixels);
  const auto w = ParseWholeNumber(report.substr(semicolon + 1), kLargestCellPixels);
  if (!h || !w || *h == 0 || *w == 0) {
    return false;
  }
  width = static_cast<int>(*w);
  height = static_cast<int>(*h);
  return true;
}

}  // namespace

void TakeAnswer(const TerminalReply& reply, TerminalAnswers& answers) {
  switch (reply.kind) {
    case TerminalReplyKind::kVersion:
      answers.version = reply.body;
      break;
    case TerminalReplyKind::kModeReport:
      // Mode 2026 set (1) or reset (2): the terminal has it.
      if (reply.body == "2026;1" || reply.body == "2026;2") {
        answers.synchronizedOutput = true;
      }
      break;
    case TerminalReplyKind::kCursorPosition:
      // Answered in the order asked: the encoding's first, where it was
      // asked, then the half block's.
      if (answers.encodingAsked && !answers.encodingAnswered) {
        // A terminal that decodes UTF-8 took the character as one, and
        // the cursor is in the second column.
        answers.encodingAnswered = true;
        answers.decodesUtf8 = reply.body == kCursorInSecondColumn;
      } else if (!answers.halfBlockAnswered) {
        answers.halfBlockAnswered = true;
        answers.halfBlockWide = reply.body == kCursorInThirdColumn;
      }
      break;
    case TerminalReplyKind::kPaletteColor:
      answers.paletteAnswered = true;
      break;
    case TerminalReplyKind::kWindowReport: {
      // A cell's size in pixels, where the link did not give it.
      int width = 0, height = 0;
      if (answers.cellWidth == 0 && CellSizeOf(reply.body, width, height)) {
        answers.cellWidth = width;
        answers.cellHeight = height;
      }
      break;
    }
    case TerminalReplyKind::kDeviceAttributes:
      answers.deviceAttributes = reply.body;
      answers.answered = true;
      break;
    default:
      break;
  }
}

namespace {

// Reads what the terminal sends until `deadline`, each piece through
// `input`; false once the deadline has passed or the terminal is gone. A
// signal meanwhile (the terminal's window settling into its size, which
// sends SIGWINCH just as the answers are on their way) interrupts the wait
// but ends nothing: the answers still come, and the deadline bounds it.
bool ReadAnswers(TerminalLink& link, TerminalInput& input, TerminalInput::Moment deadline,
                 std::string& keys, std::vector<TerminalReply>& replies) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TerminalNow());
    if (left.count() <= 0) {
      return false;
    }
    if (!link.WaitForInput(static_cast<int>(left.count()))) {
      continue;
    }
    uint8_t buffer[1024];
    const Result<size_t> n = link.ReadSome(buffer, sizeof buffer);
    if (!n) {
      return false;
    }
    if (*n == 0) {
      continue;
    }
    replies.clear();
    input.Feed(buffer, *n, TerminalNow(), keys, replies);
    return true;
  }
}

// The default foreground and background (OSC 10, OSC 11), which some
// terminals take from palette entries whenever those are set (mlterm, its
// background from entry 7 and its foreground from entry 0): asked with the
// palette and set back after it. The cursor's colour is not: no palette
// change moves it, and a terminal may tell one for a cursor that has none
// of its own (foot, black for its inverse block).
constexpr const char* kDefaultColors[] = {"10", "11"};

// "10;colour" or "11;colour": the colour as the terminal names it, kept
// where it fits the bytes set aside for setting it back.
// True where `body` was one of them, kept or not.
bool TakeDefaultColor(std::string_view body, std::string (&told)[std::size(kDefaultColors)]) {
  for (size_t d = 0; d < std::size(kDefaultColors); ++d) {
    const std::string_view which = kDefaultColors[d];
    if (body.size() > which.size() + 1 && body.starts_with(which) && body[which.size()] == ';') {
      if (body.size() < kLongestPaletteEntry - 8) {
        told[d] = body.substr(which.size() + 1);
      }
      return true;
    }
  }
  return false;
}

// A colour as a terminal names it, in X11's form with 16 bits a
// component ("rgb:2525/6565/d3d3", as xterm tells one set with 8), said
// with 8 where that is the same colour ("rgb:25/65/d3": X11 scales 8 bits
// to 16 by repeating them); any other name as it came.
std::string BriefColorName(const std::string& told) {
  constexpr std::string_view kPrefix = "rgb:";
  constexpr size_t kLong = kPrefix.size() + 3 * 4 + 2;  // "rgb:hhhh/hhhh/hhhh"
  if (told.size() != kLong || !told.starts_with(kPrefix)) {
    return told;
  }
  std::string brief(kPrefix);
  for (size_t c = 0; c < 3; ++c) {
    const std::string_view part = std::string_view(told).substr(kPrefix.size() + c * 5, 4);
    const bool last = c == 2;
    if ((!last && told[kPrefix.size() + c * 5 + 4] != '/') ||
        !std::all_of(part.begin(), part.end(),
                     [](char h) { return std::isxdigit(static_cast<unsigned char>(h)); }) ||
        part.substr(0, 2) != part.substr(2, 2)) {
      return told;
    }
    brief.append(part.substr(0, 2)).append(last ? "" : "/");
  }
  return brief;
}

// The palette's questions, kilobytes, go no further ahead of the answers
// than kQuestionsAhead: a line too slow to answer them in time (a modem,
// its bridge's buffer full of what it has not yet carried) is then not
// left seconds of them to carry before anything else, a key's closing
// lines; over a fast one they still go all but at once.
constexpr size_t kQuestionsAhead = 1024;

class QuestionsInTurn {
 public:
  QuestionsInTurn() {
    for (int e = 0; e < kPaletteEntries; ++e) {
      questions_ += "\033]4;" + std::to_string(e) + ";?\a";
      entryEnd_[e] = questions_.size();
    }
    for (const char* which : kDefaultColors) {
      questions_.append("\033]").append(which).append(";?\a");
    }
    defaultsEnd_ = questions_.size();
    questions_ += "\033[c";  // answered after all the others
  }

  // Sends the questions that may go now, whole ones only.
  void Send(TerminalLink& link) {
    size_t end = sent_;
    while (end < questions_.size()) {
      const size_t bell = questions_.find('\a', end);
      const size_t next = bell == std::string::npos ? questions_.size() : bell + 1;
      if (next - answered_ > kQuestionsAhead) {
        break;
      }
      end = next;
    }
    if (end > sent_) {
      link.WriteWhole(questions_.data() + sent_, end - sent_);
      sent_ = end;
    }
  }
  bool AllSent() const { return sent_ == questions_.size(); }
  // The terminal answers in the order asked: an answer says it has read
  // every question up to its own.
  void EntryAnswered(size_t entry) { answered_ = std::max(answered_, entryEnd_[entry]); }
  void DefaultAnswered() { answered_ = std::max(answered_, defaultsEnd_); }

 private:
  std::string questions_;
  size_t entryEnd_[kPaletteEntries]{};
  size_t defaultsEnd_ = 0;
  size_t sent_ = 0;
  size_t answered_ = 0;
};

// How often, while questions wait their turn, an answer not come yet is
// looked for again.
constexpr auto kTurnLook = std::chrono::milliseconds(10);

}  // namespace

TerminalAnswers AskTerminal(TerminalLink& link, TerminalInput& input, int timeoutMs,
                            bool askEncoding, std::string& keys, bool askHalfBlockWidth) {
  TerminalAnswers answers;
  // XTVERSION, then DECRQM for mode 2026, then (if asked) one two-byte
  // character in UTF-8 at the top left and where the cursor went, then
  // (if asked) the upper half block there and where the cursor went, then
  // a palette entry's colour, then the primary device attributes, which
  // every terminal answers, and last.
  // The screen is cleared before the first picture.
  std::string questions = "\033[>q\033[?2026$p";
  answers.encodingAsked = askEncoding;
  if (askEncoding) {
    questions += kEncodingQuestion;
    input.ExpectCursorReport();
  }
  if (askHalfBlockWidth) {
    questions += kHalfBlockQuestion;
    input.ExpectCursorReport();
  }
  // Whether it tells a palette entry's colour: its first entry's; and a
  // cell's size in pixels, where the link does not say.
  questions += "\033]4;1;?\a";
  questions += "\033[16t";
  questions += "\033[c";
  link.WriteWhole(questions.data(), questions.size());
  const auto deadline = AwaitAnswers(input, TerminalNow(), timeoutMs);
  link.CellPixels(answers.cellWidth, answers.cellHeight);
  std::vector<TerminalReply> replies;
  while (!answers.answered && ReadAnswers(link, input, deadline, keys, replies)) {
    for (const TerminalReply& reply : replies) {
      TakeAnswer(reply, answers);
    }
  }
  if (answers.answered) {
    input.AnswersCame();  // the device attributes, asked last, answered last
  }
  return answers;
}

PaletteBack AskPalette(TerminalLink& link, TerminalInput& input, int timeoutMs, std::string& keys,
                       bool oneSequence) {
  // Every entry's colour, the default colours, then the device
  // attributes, whose answer comes after all the others.
  QuestionsInTurn inTurn;
  inTurn.Send(link);
  const auto deadline = AwaitAnswers(input, TerminalNow(), timeoutMs);
  std::string told[kPaletteEntries];
  std::string toldDefault[std::size(kDefaultColors)];
  bool done = false;
  std::vector<TerminalReply> replies;
  for (;;) {
    const auto now = TerminalNow();
    const auto until = inTurn.AllSent() ? deadline : std::min(deadline, now + kTurnLook);
    if (done || now >= deadline) {
      break;
    }
    if (!ReadAnswers(link, input, until, keys, replies)) {
      if (TerminalNow() < until) {
        break;  // the terminal is gone
      }
      inTurn.Send(link);
      continue;
    }
    for (const TerminalReply& reply : replies) {
      done = done || reply.kind == TerminalReplyKind::kDeviceAttributes;
      if (reply.kind == TerminalReplyKind::kOther && TakeDefaultColor(reply.body, toldDefault)) {
        inTurn.DefaultAnswered();
      }
      if (reply.kind != TerminalReplyKind::kPaletteColor) {
        continue;
      }
      // "index;colour", the colour as the terminal names it.
      const size_t semicolon = reply.body.find(';');
      const auto index =
          ParseWholeNumber(std::string_view(reply.body).substr(0, semicolon), kPaletteEntries - 1);
      if (semicolon != std::string::npos && index &&
          reply.body.size() - semicolon < kLongestPaletteEntry - 8) {
        told[*index] = reply.body.substr(semicolon + 1);
      }
      if (index) {
        inTurn.EntryAnswered(*index);
      }
    }
    inTurn.Send(link);
  }
  if (done) {
    input.AnswersCame();
  }
  // The entries as briefly as is exact: on a slow line these bytes are
  // what the closing lines wait for.
  std::string back;
  std::string untold;
  for (int e = 0; e < kPaletteEntries; ++e) {
    const std::string number = std::to_string(e);
    if (told[e].empty()) {
      untold.append(untold.empty() ? "" : ";").append(number);
      continue;
    }
    if (!oneSequence || back.empty()) {
      back.append("\033]4;");
    } else {
      back.append(";");
    }
    back.append(number).append(";").append(BriefColorName(told[e]));
    if (!oneSequence) {
      back.append("\033\\");
    }
  }
  if (oneSequence && !back.empty()) {
    back.append("\033\\");
  }
  if (!untold.empty()) {
    // OSC 104 with no entries resets them all: the shorter form when none
    // was told.
    if (back.empty()) {
      back = "\033]104\033\\";
    } else {
      back.append("\033]104;").append(untold).append("\033\\");
    }
  }
  // After the entries, which may have set them.
  for (size_t d = 0; d < std::size(kDefaultColors); ++d) {
    if (!toldDefault[d].empty()) {
      back.append("\033]").append(kDefaultColors[d]).append(";").append(toldDefault[d]);
      back.append("\033\\");
    }
  }
  return PaletteBack{back, done};
}
