#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "advert/advert.h"
#include "advert/messages.h"
#include "display/emulated/scan_codes.h"
#include "frontends/steps/column_steps.h"
#include "machine_fixture.h"

namespace {

constexpr uint64_t kStepsPerPass = 238 * 8;
using scan::kSpace;

const std::string kExpectedOutput =
    "The Talvenmoor: +99-42-555017\r\n"
    "BTW:'Th\xADz cR/\xB4p wA$ TRaD\xEE"
    "D bY VARGUL!'\r\n";

const std::vector<KeyEvent> kSpaceKey{{kSpace, false, true}, {kSpace, false, false}};

// What arrives as a retrace starts.
struct Arrival {
  uint64_t retrace;
  std::vector<KeyEvent> keys;
};

class Run : public MachineTest {
 protected:
  Run() {
    pc.SetRetraceObserver([this](const Screen& s) {
      if (s.mode == kGraphicsMode) {
        ++graphicsRetraces;
      }
      retracesHeld += pc.Keyboard().Paused() ? 1 : 0;
      for (const Arrival& arrival : arrivals) {
        if (s.retrace == arrival.retrace) {
          for (const KeyEvent& key : arrival.keys) {
            pc.KeyArrives(key);
          }
        }
      }
    });
  }

  // Column steps the run made: every graphics-mode retrace that was not a
  // fade's, nor one that Pause held while the display went on.
  uint64_t ColumnSteps() const { return graphicsRetraces - 2 * kFadeRetraces - retracesHeld; }

  // The keys the run left waiting, oldest first, taken out.
  std::vector<uint8_t> KeysLeft() {
    std::vector<uint8_t> left;
    for (Keystroke key{}; pc.Keyboard().Take(key);) {
      left.push_back(key.scanCode);
    }
    return left;
  }

  std::vector<Arrival> arrivals;
  uint64_t graphicsRetraces = 0;
  uint64_t retracesHeld = 0;
};

// Keys at chosen moments of a run: how many column steps it makes before
// the wind-down, and what it leaves in the keyboard buffer.
struct KeyCase {
  const char* name;
  std::vector<uint8_t> waiting;  // pressed and released before the run starts
  std::vector<Arrival> arrivals;
  uint64_t columnSteps;
  uint64_t retracesHeld;
  std::vector<uint8_t> left;  // scan codes, oldest first
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

// Forty keys, q to p over and over: more than the buffer's fifteen.
std::vector<uint8_t> AFloodOfKeys() {
  std::vector<uint8_t> keys;
  for (int i = 0; i < 40; ++i) {
    keys.push_back(static_cast<uint8_t>(0x10 + i % 10));
  }
  return keys;
}

constexpr uint64_t kPausedAt = kFadeRetraces + 10, kResumedAt = kPausedAt + 100;
constexpr uint64_t kEndedAt = kResumedAt + 20;

class KeysDuringTheRun : public Run, public ::testing::WithParamInterface<KeyCase> {};

}  // namespace

TEST_P(KeysDuringTheRun, EndItAfterTheirStepWithTheClosingLines) {
  const KeyCase& c = GetParam();
  for (uint8_t key : c.waiting) {
    pc.PressAndRelease(key);
  }
  arrivals = c.arrivals;
  RunAdvert();
  EXPECT_EQ(ColumnSteps(), c.columnSteps);
  EXPECT_EQ(retracesHeld, c.retracesHeld);
  EXPECT_EQ(KeysLeft(), c.left);
  EXPECT_EQ(standardOutput, kExpectedOutput);
  EXPECT_EQ(pc.Mode(), kTextMode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeysDuringTheRun,
    ::testing::Values(
        KeyCase{"a_key_waiting_at_the_start_gives_exactly_one_step", {kSpace}, {}, 1, 0, {}},
        // One taken after the first step, the later ones stay.
        KeyCase{"keys_during_the_start_up_are_looked_at_only_after_the_first_step",
                {},
                {{0, kSpaceKey}, {30, kSpaceKey}, {63, kSpaceKey}},
                1,
                0,
                {kSpace, kSpace}},
        // Retraces count from 0, so retrace 63 + k is step k's wait: the
        // step still has its last write and its poll to do.
        KeyCase{"a_key_in_the_middle_of_a_step_ends_the_run_after_that_step",
                {},
                {{kFadeRetraces + 5 - 1, kSpaceKey}},
                5,
                0,
                {}},
        // The buffer keeps the first fifteen; the first key, q, is taken
        // whole and the fourteen after it stay.
        KeyCase{
            "a_flood_of_keys_ends_after_one_step_taking_exactly_one",
            AFloodOfKeys(),
            {},
            1,
            0,
            {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x10, 0x11, 0x12, 0x13, 0x14}},
        // The display goes on while the program stands still: the held
        // retraces make no column step, and the key that resumes is no
        // key to the program.
        KeyCase{"pause_holds_the_run_and_the_key_that_resumes_it_does_not_end_it",
                {},
                {{kPausedAt, {kPauseKeyPress}}, {kResumedAt, kSpaceKey}, {kEndedAt, kSpaceKey}},
                kEndedAt - kFadeRetraces + 1 - (kResumedAt - kPausedAt),
                kResumedAt - kPausedAt,
                {}},
        KeyCase{"ctrl_break_ends_it_like_a_key",
                {},
                {{kFadeRetraces + 3 - 1, {{scan::kCtrl, false, true}, kBreakKeyPress}}},
                3,
                0,
                {}},
        KeyCase{"a_key_in_the_second_pass_ends_it_there",
                {},
                {{kFadeRetraces + kStepsPerPass + 100 - 1, kSpaceKey}},
                kStepsPerPass + 100,
                0,
                {}}),
    [](const auto& info) { return std::string(info.param.name); });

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

TEST_F(Run, TheFadeOutStartsFromTheLastStepsPictureAndEndsBlack) {
  std::vector<uint8_t> lastGraphicsFrame;
  PaletteSnapshot lastPalette{};
  pc.SetRetraceObserver([&](const Screen& s) {
    if (s.mode == kGraphicsMode) {
      lastGraphicsFrame.assign(s.pixels, s.pixels + kFrameBufferSize);
      lastPalette = *s.palette;
    }
  });
  RunToColumnStep(pc, 10);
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
  RunToColumnStep(pc, kStepsPerPass + 2 * 8);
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
  RunToColumnStep(pc, kStepsPerPass + 1);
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
    RunToColumnStep(pc, 500);
    frames[run].assign(pc.Pixels(), pc.Pixels() + kFrameBufferSize);
    palettes[run] = pc.Dac().Palette();
  }
  EXPECT_EQ(frames[0], frames[1]);
  EXPECT_EQ(std::memcmp(&palettes[0], &palettes[1], sizeof palettes[0]), 0);
}
