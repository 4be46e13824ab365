// advert-record's progress bar on standard error, when that is a terminal
// and the work has gone on for more than a moment.

#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// The bar's line for `done` retraces of `total` (0: not known): the bar
// and the share done never past full, whatever the two counts say, so
// that the line never outgrows its place and wraps.
std::string ProgressLine(uint64_t done, uint64_t total);

class ProgressBar {
 public:
  ProgressBar();
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Update(uint64_t done, uint64_t total);

 private:
  using Clock = std::chrono::steady_clock;
  bool shown_;
  bool drawn_ = false;
  Clock::time_point start_;
  Clock::time_point last_{};
};
