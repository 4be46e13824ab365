#include <gtest/gtest.h>

#include "frontends/sdl/presenter.h"

namespace {

// A presenter that only says where its picture would stand.
class Placing final : public Presenter {
 public:
  bool Replan() override { return true; }
  void Present(const Screen&) override {}
  PictureRect Rect() const override { return {}; }
  std::vector<uint32_t> ReadBack() override { return {}; }
  PictureRect Fit(int w, int h) const { return FitWithinLimit(w, h); }
};

}  // namespace

TEST(Presenter, ALimitedPictureStaysCentredAtFourByThree) {
  struct Case {
    const char* name;
    int limit, windowW, windowH;
    PictureRect expected;
  } cases[] = {
      {"no limit", 0, 1280, 960, {0, 0, 1280, 960}},
      {"a limit wider than the window", 2000, 1280, 960, {0, 0, 1280, 960}},
      {"limited", 640, 1280, 960, {320, 240, 640, 480}},
      {"limited, a tall window", 640, 1280, 4000, {320, 1760, 640, 480}},
      {"limited, a wide short window", 640, 1280, 300, {440, 0, 400, 300}},
  };
  for (const Case& c : cases) {
    Placing p;
    // The limit caps the width only. In a 1280 x 300 window the height allows just 400 x 300,
    // under the limit of 640, so x is (1280 - 400) / 2 = 440.
    p.LimitPictureWidth(c.limit);
    const PictureRect r = p.Fit(c.windowW, c.windowH);
    EXPECT_EQ(r.x, c.expected.x) << c.name;
    EXPECT_EQ(r.y, c.expected.y) << c.name;
    EXPECT_EQ(r.w, c.expected.w) << c.name;
    EXPECT_EQ(r.h, c.expected.h) << c.name;
  }
}
