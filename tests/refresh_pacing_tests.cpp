#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frontends/sdl/refresh_pacing.h"

TEST(PresentationPacer, PresentsOncePerRefreshBelowTheVgaRateAndEveryRetraceElse) {
  struct Case {
    int refreshHz;
    int presentedOf701;  // retraces of ten seconds
  } cases[] = {{0, 701}, {60, 600}, {50, 500}, {30, 300}, {70, 700}, {75, 701}, {144, 701}};
  for (const Case& c : cases) {
    PresentationPacer pacer(c.refreshHz);
    std::vector<vga::Dots> shown;
    for (uint64_t r = 0; r < 701; ++r) {
      if (pacer.ShouldPresent(vga::RetraceStart(r))) {
        shown.push_back(vga::RetraceStart(r));
      }
    }
    EXPECT_NEAR(static_cast<int>(shown.size()), c.presentedOf701, 1) << c.refreshHz << " Hz";
    // No two closer than a retrace: never a burst.
    for (size_t i = 1; i < shown.size(); ++i) {
      ASSERT_GE(shown[i] - shown[i - 1], vga::kDotsPerFrame) << c.refreshHz << " Hz";
    }
  }
}

TEST(PresentationPacer, AfterAStallTheNextComesAPeriodOnWithNoBurst) {
  PresentationPacer pacer(60);
  EXPECT_TRUE(pacer.ShouldPresent(vga::RetraceStart(0)));
  // The machine jumps two seconds on: one picture, then the pace again.
  const uint64_t after = 140;
  EXPECT_TRUE(pacer.ShouldPresent(vga::RetraceStart(after)));
  EXPECT_FALSE(pacer.ShouldPresent(vga::RetraceStart(after + 1)));
  EXPECT_TRUE(pacer.ShouldPresent(vga::RetraceStart(after + 2)));
}

TEST(PresentationPacer, APresentLongerThanARetraceSkipsTheRetracesItTookNotTheirTime) {
  struct Case {
    const char* name;
    int refreshHz;
    uint64_t costInRetraces;  // each present's, a little over this many retraces
    int presentedOf701;
  } cases[] = {
      {"within a retrace", 0, 0, 701},
      {"a little over one", 0, 1, 351},
      {"a little over three", 0, 3, 176},
      // Past four retraces, as long again without a present.
      {"a little over four", 0, 4, 78},
      {"a little over forty", 0, 40, 9},
      {"a little over one, at 60 Hz", 60, 1, 351},
      {"within a retrace, at 30 Hz", 30, 0, 300},
  };
  for (const Case& c : cases) {
    PresentationPacer pacer(c.refreshHz);
    int presented = 0;
    for (uint64_t r = 0; r < 701; ++r) {
      if (pacer.ShouldPresent(vga::RetraceStart(r))) {
        ++presented;
        pacer.Presented(vga::RetraceStart(r), c.costInRetraces * vga::kDotsPerFrame + 1000);
      }
    }
    // Every one of the 701 retraces was asked about: it is only pictures
    // that are fewer.
    EXPECT_NEAR(presented, c.presentedOf701, 1) << c.name;
  }
}

TEST(PresentationPacer, ARefreshRateIsAWholeNumberOfHertzUpToAThousand) {
  struct Case {
    const char* text;
    int hz;
  } cases[] = {{"60", 60}, {"1", 1},    {"1000", 1000}, {"144", 144}, {"0", 0},   {"1001", 0},
               {"", 0},    {"60.0", 0}, {" 60", 0},     {"+60", 0},   {"6e1", 0}, {"99999", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ParseRefreshRate(c.text), c.hz) << "'" << c.text << "'";
  }
}
