#include "frontends/record/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

constexpr uint64_t kBarWidth = 40;
// Before this, a bar would only flicker; after it, it is redrawn this often.
constexpr auto kShownAfter = std::chrono::milliseconds(500);
constexpr auto kRedrawnEvery = std::chrono::milliseconds(100);
// Back to the line's start, and the line cleared.
constexpr char kErase[] = "\r\033[K";

// Whether a bar stands on the terminal, for a signal handler.
volatile sig_atomic_t barDrawn = 0;

}  // namespace

std::string ProgressLine(uint64_t done, uint64_t total, const char* unit) {
  if (total == 0) {
    return std::to_string(done) + " " + unit;
  }
  const uint64_t counted = std::min(done, total);
  // In long double: done * 100 would overflow near the top of the range.
  const auto share = [&](uint64_t whole) {
    return static_cast<int>(static_cast<long double>(counted) * whole / total);
  };
  const int filled = share(kBarWidth);
  static const std::string kFull(kBarWidth, '#');
  // Room for the bar and two counts of 20 digits each.
  char line[kBarWidth + 80];
  std::snprintf(line, sizeof line, "[%.*s%*s] %3d%% %llu/%llu ", filled, kFull.c_str(),
                static_cast<int>(kBarWidth) - filled, "", share(100),
                static_cast<unsigned long long>(counted), static_cast<unsigned long long>(total));
  return line + std::string(unit);
}

void EraseProgressBar() {
  if (barDrawn != 0) {
    // Nothing is to be done if standard error cannot take it.
    const ssize_t ignored = write(STDERR_FILENO, kErase, sizeof kErase - 1);
    (void)ignored;
  }
}

ProgressBar::ProgressBar(const char* unit)
    : unit_(unit), shown_(isatty(STDERR_FILENO) == 1), start_(Clock::now()) {}

ProgressBar::~ProgressBar() {
  if (drawn_) {
    std::fputs(kErase, stderr);
    barDrawn = 0;
  }
}

void ProgressBar::Update(uint64_t done, uint64_t total) {
  const auto now = Clock::now();
  if (!shown_ || now - start_ < kShownAfter || now - last_ < kRedrawnEvery) {
    return;
  }
  last_ = now;
  drawn_ = true;
  barDrawn = 1;
  std::fprintf(stderr, "\r%s", ProgressLine(done, total, unit_).c_str());
}
