// advert-pacing: the advert in its window, exactly as `advert` runs it,
// timing each retrace's picture as it reaches the window. On exit it
// writes to standard error the time from start to the first picture and
// the period between pictures: mean, standard deviation, worst and
// shortest (a short one would be a picture shown early, racing to catch up).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "frontends/process/standard_descriptors.h"
#include "frontends/live/signals.h"
#include "frontends/sdl/window_run.h"

int main() {
  if (!OpenClosedStandardDescriptors()) {
    return 1;
  }
  InstallSignalHandlers();
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  std::vector<Clock::time_point> shown;
  shown.reserve(1 << 16);
  const int rc = RunAdvertInWindow([&](const Screen&) { shown.push_back(Clock::now()); });
  if (shown.size() < 2) {
    return rc;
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
  std::fprintf(stderr,
               "first picture %.1f ms after start; %zu pictures; period mean %.4f ms, "
               "sd %.4f ms, worst %.3f ms, shortest %.3f ms\n",
               ms(shown[0] - start), shown.size(), mean,
               std::sqrt(std::max(0.0, sumSquares / n - mean * mean)), worst, shortest);
  return rc;
}
