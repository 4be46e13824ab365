// live-floor: the advert live on the real-time clock with a front end that
// shows nothing, the least any live front end of it can cost.

#include <cstdio>
#include <optional>

#include "bench/bench_arguments.h"
#include "frontends/live/live_run.h"
#include "frontends/live/signals.h"
#include "frontends/process/whole_number.h"

namespace {

// Hands RunLive a shell whose callbacks do nothing, so that what the process spends is the
// emulated PC and the live clock alone. The signal handlers and the time limit are set up before
// RunLive, which does not return until the advert has ended.
constexpr char kHelp[] =
    "usage: live-floor [SECONDS]\n"
    "\n"
    "The emulated PC running the advert live, on the real-time clock, woken\n"
    "at every retrace as each front end's run is, with a front end that shows\n"
    "nothing and takes no keys; after SECONDS (60 by default, at most 86400)\n"
    "a key ends it, through the fade-out, and the closing lines go nowhere.\n"
    "What it costs is the floor under every live front end: a caller's\n"
    "advert over telnet less this is what showing the pictures costs.\n"
    "bench/measure-telnet --floor runs as many of these as callers, beside\n"
    "them. SIGINT, SIGTERM and SIGHUP end it as a key would.\n";

constexpr uint64_t kDefaultSeconds = 60;
constexpr uint64_t kMostSeconds = 86400;

class ShowsNothing final : public LiveShell {
 public:
  void Retrace(EmulatedPc&, const Screen&) override {}
  void StandardOutput(const uint8_t*, size_t) override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> done =
          bench::AnswerHelpOrRefuse(argc, argv, "live-floor", kHelp, 1)) {
    return *done;
  }
  // Without an operand the value is 60, which passes the test below, so the refusal can name
  // argv[1] without looking at argc again. Zero parses as a number and is therefore refused
  // separately.
  const std::optional<uint64_t> seconds =
      argc > 1 ? ParseWholeNumber(argv[1], kMostSeconds) : kDefaultSeconds;
  if (!seconds || *seconds == 0) {
    return bench::Refuse("live-floor", "SECONDS is a whole number from 1 to 86400:", argv[1]);
  }
  InstallSignalHandlers();
  LimitRunTime(*seconds);
  ShowsNothing shell;
  RunLive(shell);
  return 0;
}
