// What the terminal's answers at the start say, each read within what it
// can mean: whatever a terminal or a caller sends, no number in it goes
// into arithmetic unbounded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/cells/terminal_questions.h"

namespace {

TEST(TerminalQuestions, ACellsSizeIsTakenOnlyWithinWhatACellCanBe) {
  struct Case {
    const char* report;  // the window report's parameters
    int width, height;   // 0 x 0: not taken
  } cases[] = {
      {"6;17;8", 8, 17},
      {"6;1024;1024", 1024, 1024},
      {"6;2000000000;1000000000", 0, 0},
      {"6;17;99999999999999999999999", 0, 0},
      {"6;1025;8", 0, 0},
      {"6;0;8", 0, 0},
      {"6;17;0", 0, 0},
      {"6;17", 0, 0},
      {"6;;8", 0, 0},
      {"6;17;8;1", 0, 0},
      {"4;1020;1280", 0, 0},  // the window's pixels, not a cell's
      {"16;17;8", 0, 0},
  };
  for (const Case& c : cases) {
    TerminalAnswers answers;
    TakeAnswer({TerminalReplyKind::kWindowReport, c.report}, answers);
    EXPECT_EQ(answers.cellWidth, c.width) << c.report;
    EXPECT_EQ(answers.cellHeight, c.height) << c.report;
  }
}

TEST(TerminalQuestions, ACellsSizeTheLinkToldStays) {
  TerminalAnswers answers;
  answers.cellWidth = 9;
  answers.cellHeight = 18;
  TakeAnswer({TerminalReplyKind::kWindowReport, "6;17;8"}, answers);
  EXPECT_EQ(answers.cellWidth, 9);
  EXPECT_EQ(answers.cellHeight, 18);
}

TEST(TerminalQuestions, CursorReportsAnswerTheEncodingThenTheHalfBlock) {
  struct Case {
    const char* name;
    bool encodingAsked;
    std::vector<std::string> reports;  // in the order they came
    bool decodesUtf8, halfBlockAnswered, halfBlockWide;
  } cases[] = {
      {"UTF-8, the half block narrow", true, {"1;2", "1;2"}, true, true, false},
      {"UTF-8, the half block wide", true, {"1;2", "1;3"}, true, true, true},
      {"code page 437: the half block's three bytes", true, {"1;3", "1;4"}, false, true, false},
      {"only the encoding answered", true, {"1;2"}, true, false, false},
      {"the encoding not asked: the half block's first", false, {"1;3"}, false, true, true},
      {"a third report is neither's", true, {"1;2", "1;2", "1;3"}, true, true, false},
      {"a report elsewhere is not wide", false, {"2;3"}, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalAnswers answers;
    answers.encodingAsked = c.encodingAsked;
    for (const std::string& report : c.reports) {
      TakeAnswer({TerminalReplyKind::kCursorPosition, report}, answers);
    }
    EXPECT_EQ(answers.decodesUtf8, c.decodesUtf8);
    EXPECT_EQ(answers.halfBlockAnswered, c.halfBlockAnswered);
    EXPECT_EQ(answers.halfBlockWide, c.halfBlockWide);
  }
}

}  // namespace
