// advert-record: the advert as pictures and video, faster than real time.
// See kRecordUsage, or run it with --help.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "advert_version.h"
#include "display/emulated/standard_output.h"
#include "frontends/process/standard_descriptors.h"
#include "frontends/record/frame_writer.h"
#include "frontends/record/options.h"
#include "frontends/record/output_file.h"
#include "frontends/record/recorder.h"

namespace {

constexpr int kWriteError = 1;
constexpr int kUsageError = 2;

int CannotWrite(const std::string& path) {
  std::fprintf(stderr, "advert-record: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
  return kWriteError;
}

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "advert-record: %s\n(advert-record --help tells more)\n", problem.c_str());
  return kUsageError;
}

// A progress bar on standard error, when it is a terminal and the work has
// gone on for more than a moment.
class ProgressBar {
 public:
  ProgressBar() : shown_(isatty(STDERR_FILENO) == 1), start_(Clock::now()) {}
  ~ProgressBar() {
    if (drawn_) {
      std::fputs("\r\033[K", stderr);
    }
  }
  void Update(uint64_t done, uint64_t total) {
    const auto now = Clock::now();
    if (!shown_ || now - start_ < std::chrono::milliseconds(500) ||
        now - last_ < std::chrono::milliseconds(100)) {
      return;
    }
    last_ = now;
    drawn_ = true;
    if (total == 0) {
      std::fprintf(stderr, "\r%llu retraces", static_cast<unsigned long long>(done));
      return;
    }
    constexpr int kWidth = 40;
    const int filled = static_cast<int>(kWidth * done / total);
    std::fprintf(stderr, "\r[%.*s%*s] %3d%% %llu/%llu retraces", filled,
                 "########################################", kWidth - filled, "",
                 static_cast<int>(100 * done / total), static_cast<unsigned long long>(done),
                 static_cast<unsigned long long>(total));
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool shown_;
  bool drawn_ = false;
  Clock::time_point start_;
  Clock::time_point last_{};
};

}  // namespace

int main(int argc, char** argv) {
  if (!OpenClosedStandardDescriptors()) {
    return kWriteError;
  }
  std::string error;
  const auto options = ParseRecordOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    return UsageError(error);
  }
  if (options->help) {
    std::fputs(kRecordUsage, stdout);
    return 0;
  }
  if (options->version) {
    std::printf("advert-record %s\n", kAdvertVersion);
    return 0;
  }
  const bool toStandardOutput = options->output == "-";
  const bool linesToStandardOutput = options->closingLines == "-";
  for (const std::string& path : {toStandardOutput ? std::string() : options->output,
                                  linesToStandardOutput ? std::string() : options->closingLines}) {
    const std::string refusal = path.empty() ? "" : RefusalToWrite(path, options->force);
    if (!refusal.empty()) {
      return UsageError(refusal);
    }
  }
  if (toStandardOutput && isatty(STDOUT_FILENO) == 1) {
    return UsageError("standard output is a terminal: send it to a file or a pipe");
  }

  RemovePartialFilesOnSignals();
  OutputFile file(options->output);
  std::FILE* out = stdout;
  if (!toStandardOutput) {
    if (!file.Open()) {
      return CannotWrite(options->output);
    }
    out = file.Stream();
  }
  std::string closingLines;
  auto writer = MakeFrameWriter(*options, out);
  RecordResult result;
  {
    ProgressBar bar;
    result = RecordAdvert(
        *options, *writer,
        [&](const uint8_t* bytes, size_t count) {
          closingLines.append(reinterpret_cast<const char*>(bytes), count);
        },
        [&](uint64_t done, uint64_t total) { bar.Update(done, total); });
  }
  if (result.writeFailed || !writer->Finish()) {
    return CannotWrite(options->output);
  }
  if (result.recorded == 0) {
    return UsageError("nothing recorded: the recording ended at retrace " +
                      std::to_string(result.lastRetrace) + ", before --from " +
                      std::to_string(options->fromRetrace));
  }
  if (!toStandardOutput && !file.Commit()) {
    return CannotWrite(options->output);
  }
  if (linesToStandardOutput) {
    WriteToProcessStandardOutput(reinterpret_cast<const uint8_t*>(closingLines.data()),
                                 closingLines.size());
  } else if (!options->closingLines.empty()) {
    OutputFile lines(options->closingLines);
    if (!lines.Open() ||
        std::fwrite(closingLines.data(), 1, closingLines.size(), lines.Stream()) !=
            closingLines.size() ||
        !lines.Commit()) {
      return CannotWrite(options->closingLines);
    }
  }
  return 0;
}
