// advert-pacing: the advert in its window, exactly as `advert` runs it,
// timing each picture as it reaches the window.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "bench/bench_arguments.h"
#include "frontends/live/signals.h"
#include "frontends/process/standard_descriptors.h"
#include "frontends/sdl/window_run.h"

namespace {

// Stamps the time in a callback handed to RunAdvertInWindow, beside the number of the retrace each
// picture came from, and turns the two parallel lists into figures only after the run has
// returned. Nothing is computed or printed while pictures are being shown, so the timing adds
// little to what it times. main ends with what SayOutcome makes of the run, not with anything read
// from the figures.
constexpr char kHelp[] =
    "usage: advert-pacing\n"
    "\n"
    "The advert in its window, exactly as `advert` runs it, timing each\n"
    "picture as it reaches the window; a key ends it. On exit it writes to\n"
    "standard error the time from start to the first picture, the period\n"
    "between pictures (mean, standard deviation, worst and shortest: at the\n"
    "VGA's 70.086 Hz the period is 14.268 ms, and a short one would be a\n"
    "picture shown early, racing to catch up), and the scroll speed: retraces\n"
    "a second, from the retraces the pictures came from, 70.086 when the\n"
    "advert keeps its pace. ADVERT_REFRESH_HZ=60 measures it as on a 60 Hz\n"
    "display. bench/measure-window runs it under Xvfb.\n";

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> done =
          bench::AnswerHelpOrRefuse(argc, argv, "advert-pacing", kHelp, 0)) {
    return *done;
  }
  if (!OpenClosedStandardDescriptors()) {
    return 1;
  }
  InstallSignalHandlers();
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  std::vector<Clock::time_point> shown;
  std::vector<uint64_t> retraces;
  // Room for 65,536 pictures, about 15 minutes at 70.086 a second, so that in a shorter run no
  // growing list delays a picture.
  shown.reserve(1 << 16);
  retraces.reserve(1 << 16);
  const Outcome run = RunAdvertInWindow([&](const Screen& screen) {
    shown.push_back(Clock::now());
    retraces.push_back(screen.retrace);
  });
  // A period needs two pictures; with fewer, the division by n below would have nothing to divide
  // by.
  if (shown.size() < 2) {
    return SayOutcome("advert-pacing", run);
  }
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  double sum = 0, sumSquares = 0, worst = 0, shortest = 1e9;
  for (size_t i = 1; i < shown.size(); ++i) {
    const double p = ms(shown[i] - shown[i - 1]);
    sum += p;
    sumSquares += p * p;
    worst = std::max(worst, p);
    shortest = std::min(shortest, p);
  }
  const double n = static_cast<double>(shown.size() - 1);
  const double mean = sum / n;
  // The scroll speed over the scrolling only: from the first picture after
  // the fade-in to the last before the key.
  const double seconds = ms(shown.back() - shown.front()) / 1000;
  // Counts the retraces passed, not the pictures shown: 60 pictures spanning 70 retraces in one
  // second still give 70.
  const double speed = static_cast<double>(retraces.back() - retraces.front()) / seconds;
  // The deviation is the root of the mean square less the squared mean: periods of 14 and 16 ms
  // give 226 - 225, so 1 ms. With nearly equal periods rounding can take that difference just
  // below zero, and the max keeps the root from becoming NaN.
  std::fprintf(stderr,
               "first picture %.1f ms after start; %zu pictures; period mean %.4f ms, "
               "sd %.4f ms, worst %.3f ms, shortest %.3f ms; %.3f retraces a second\n",
               ms(shown[0] - start), shown.size(), mean,
               std::sqrt(std::max(0.0, sumSquares / n - mean * mean)), worst, shortest, speed);
  return SayOutcome("advert-pacing", run);
}
