// The progress bar of advert-record and advert-dump on standard error,
// when that is a terminal and the work has gone on for more than a moment.

#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// The bar's line for `done` of `total` (0: not known) counted in `unit`:
// the bar and the share done never past full, whatever the two counts
// say, so that the line never outgrows its place and wraps.
std::string ProgressLine(uint64_t done, uint64_t total, const char* unit = "retraces");

// Erases the bar, if one is drawn, as the program ends on a signal, so that
// the shell's prompt does not land on it. Async-signal-safe.
void EraseProgressBar();

class ProgressBar {
 public:
  explicit ProgressBar(const char* unit = "retraces");
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Update(uint64_t done, uint64_t total);

 private:
  using Clock = std::chrono::steady_clock;
  const char* unit_;
  bool shown_;
  bool drawn_ = false;
  Clock::time_point start_;
  Clock::time_point last_{};
};
