#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "advert/advert.h"
#include "advert/messages.h"
#include "machine_fixture.h"
#include "frontends/steps/column_steps.h"

namespace {

constexpr uint64_t kStepsPerPass = 238 * 8;
constexpr uint8_t kSpace = kSpaceScanCode;

const std::string kExpectedOutput =
    "The Talvenmoor: +99-42-555017\r\n"
    "BTW:'Th\xADz cR/\xB4p wA$ TRaD\xEE"
    "D bY VARGUL!'\r\n";

// Start-up, then exactly `steps` column steps: a key arrives as the last
// of them asks for one.
void StartAndStep(EmulatedPc& pc, uint64_t steps) {
  StartAdvert();
  PressKeyAtColumnStep(pc, steps);
  ScrollUntilKey();
  pc.SetKeyPollObserver(nullptr);
}

class Run : public MachineTest {
 protected:
  Run() {
    pc.SetRetraceObserver([this](const Screen& s) {
      if (s.mode == kGraphicsMode) {
        ++graphicsRetraces;
      }
      for (uint64_t at : keysAtRetrace) {
        if (s.retrace == at) {
          pc.PressAndRelease(kSpace);
        }
      }
    });
  }

  // Column steps the run made: every graphics-mode retrace that was not a fade's.
  uint64_t ColumnSteps() const { return graphicsRetraces - 2 * kFadeRetraces; }

  std::vector<uint64_t> keysAtRetrace;
  uint64_t graphicsRetraces = 0;
};

}  // namespace

TEST_F(Run, AKeyWaitingAtStartGivesExactlyOneColumnStep) {
  pc.PressAndRelease(kSpace);
  RunAdvert();
  EXPECT_EQ(ColumnSteps(), 1u);
  EXPECT_EQ(standardOutput, kExpectedOutput);
  EXPECT_EQ(pc.Mode(), kTextMode);
  EXPECT_TRUE(pc.Keyboard().Empty());
}

TEST_F(Run, AKeyDuringStartUpIsLookedAtOnlyAfterTheFirstStep) {
  keysAtRetrace = {0, 30, 63};
  RunAdvert();
  EXPECT_EQ(ColumnSteps(), 1u);
  EXPECT_EQ(pc.Keyboard().Count(), 2u);  // one taken, the later ones stay
}

TEST_F(Run, AKeyInTheMiddleOfAStepEndsTheRunAfterThatStep) {
  // Retraces count from 0, so retrace 63 + k is step k's wait: the step
  // still has its last write and its poll to do.
  keysAtRetrace = {kFadeRetraces + 5 - 1};
  RunAdvert();
  EXPECT_EQ(ColumnSteps(), 5u);
  EXPECT_EQ(standardOutput, kExpectedOutput);
}

TEST_F(Run, AFloodOfKeysEndsAfterOneStepTakingExactlyOne) {
  for (int i = 0; i < 40; ++i) {
    pc.PressAndRelease(static_cast<uint8_t>(0x10 + i % 10));
  }
  ASSERT_EQ(pc.Keyboard().Count(), 15u);
  RunAdvert();
  EXPECT_EQ(ColumnSteps(), 1u);
  EXPECT_EQ(pc.Keyboard().Count(), 14u);
  Keystroke oldestLeft{};
  pc.Keyboard().Peek(oldestLeft);
  EXPECT_EQ(oldestLeft.scanCode, 0x11);  // the first key, q, was taken whole
  EXPECT_EQ(standardOutput, kExpectedOutput);
}

TEST_F(Run, PauseHoldsTheRunUntilAKeyResumesItAndThatKeyDoesNotEndIt) {
  constexpr uint64_t kPausedAt = kFadeRetraces + 10, kResumedAt = kPausedAt + 100;
  constexpr uint64_t kEndedAt = kResumedAt + 20;
  uint64_t retracesHeld = 0;
  pc.SetRetraceObserver([&](const Screen& s) {
    if (s.mode == kGraphicsMode) {
      ++graphicsRetraces;
    }
    retracesHeld += pc.Keyboard().Paused() ? 1 : 0;
    if (s.retrace == kPausedAt) {
      pc.KeyArrives(kPauseKeyPress);
    } else if (s.retrace == kResumedAt || s.retrace == kEndedAt) {
      pc.PressAndRelease(kSpace);
    }
  });
  RunAdvert();
  EXPECT_EQ(retracesHeld, kResumedAt - kPausedAt);
  // The display went on while the program stood still: the held retraces
  // made no column step.
  EXPECT_EQ(ColumnSteps() - retracesHeld, kEndedAt - kFadeRetraces + 1 - retracesHeld);
  EXPECT_EQ(standardOutput, kExpectedOutput);
}

TEST_F(Run, CtrlBreakEndsItLikeAKey) {
  pc.SetRetraceObserver([&](const Screen& s) {
    if (s.mode == kGraphicsMode) {
      ++graphicsRetraces;
    }
    if (s.retrace == kFadeRetraces + 3 - 1) {
      pc.KeyArrives({0x1D, false, true});
      pc.KeyArrives(kBreakKeyPress);
    }
  });
  RunAdvert();
  EXPECT_EQ(ColumnSteps(), 3u);
  EXPECT_EQ(standardOutput, kExpectedOutput);
}

TEST_F(Run, AKeyAfterAPassesLastPollEndsWithNoFurtherStep) {
  uint64_t polls = 0;
  pc.SetKeyPollObserver([&] {
    if (++polls == kStepsPerPass + 1) {  // the poll after the pass, not a step's
      pc.PressAndRelease(kSpace);
    }
  });
  RunAdvert();
  EXPECT_EQ(ColumnSteps(), kStepsPerPass);
  EXPECT_EQ(polls, kStepsPerPass + 1);
}

TEST_F(Run, AWholeRunWithAKeyInTheSecondPassEndsInTheClosingLines) {
  keysAtRetrace = {kFadeRetraces + kStepsPerPass + 100 - 1};
  RunAdvert();
  EXPECT_EQ(ColumnSteps(), kStepsPerPass + 100);
  EXPECT_EQ(standardOutput, kExpectedOutput);
  EXPECT_EQ(standardOutput.size(), 29u + 2 + 38 + 2);
  EXPECT_EQ(pc.Mode(), kTextMode);
}

TEST_F(Run, TheFadeOutStartsFromTheLastStepsPictureAndEndsBlack) {
  std::vector<uint8_t> lastGraphicsFrame;
  PaletteSnapshot lastPalette{};
  pc.SetRetraceObserver([&](const Screen& s) {
    if (s.mode == kGraphicsMode) {
      lastGraphicsFrame.assign(s.pixels, s.pixels + kFrameBufferSize);
      lastPalette = *s.palette;
    }
  });
  StartAndStep(pc, 10);
  const auto afterSteps = FrameCopy();
  WindDownAdvert();
  EXPECT_EQ(lastGraphicsFrame, afterSteps);
  // The last retrace in graphics mode shows the 63rd step's writes: black.
  for (int e = 0; e < 256; ++e) {
    EXPECT_EQ(lastPalette.entry[e], (DacColor{0, 0, 0})) << e;
  }
}

TEST_F(Run, TheMessagesWrapWithAGapOf13BlanksBelowAndTenGlyphsAbove) {
  // Position 2 of the second pass has just entered: the last 13 lower
  // glyphs are blanks (11 ending L4, 2 opening L1), the last 10 upper ones
  // empty (8 past the upper message's end, 2 opening U1).
  StartAndStep(pc, kStepsPerPass + 2 * 8);
  for (int x = 319 - 13 * 8; x <= 318; ++x) {
    for (int row = 0; row < 16; ++row) {
      ASSERT_EQ(Pixel(x, 135 + row), 70 - row - (x - 215) % 8) << x << ", " << row;
    }
  }
  for (int x = 319 - 10 * 16; x <= 319; ++x) {
    for (int y = 60; y <= 75; ++y) {
      ASSERT_EQ(Pixel(x, y), 0) << x << ", " << y;
    }
  }
  int lettering = 0;  // the end of the upper message, one glyph further left
  for (int x = 319 - 11 * 16; x < 319 - 10 * 16; ++x) {
    for (int y = 60; y <= 75; ++y) {
      lettering += Pixel(x, y) != 0;
    }
  }
  EXPECT_GT(lettering, 0);
}

TEST_F(Run, ThePaletteRunsOnAcrossPasses) {
  StartAndStep(pc, kStepsPerPass + 1);
  // 1905 rotations: 1905 mod 44 = 13 places, entry 27 shows the ramp's 40.
  EXPECT_EQ(Entry(27), (DacColor{39, 0, 24}));
}

TEST(RunTwice, TwoRunsInOneProcessShowTheSamePicture) {
  // The advert's program-wide state is left as the first run left it.
  std::vector<uint8_t> frames[2];
  PaletteSnapshot palettes[2];
  for (int run = 0; run < 2; ++run) {
    VirtualClock clock;
    EmulatedPc pc(clock);
    ActiveMachine active(pc);
    StartAndStep(pc, 500);
    frames[run].assign(pc.Pixels(), pc.Pixels() + kFrameBufferSize);
    palettes[run] = pc.Dac().Palette();
  }
  EXPECT_EQ(frames[0], frames[1]);
  EXPECT_EQ(std::memcmp(&palettes[0], &palettes[1], sizeof palettes[0]), 0);
}
