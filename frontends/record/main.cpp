// advert-record: the advert as pictures and video, faster than real time.
// See RecordUsage, or run it with --help.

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

// Why the outputs may not be written, before anything is: a file there
// without --force, something that is not a file, the recording's bytes to
// a terminal. Empty when they may.
std::string RefusalOfOutputs(const RecordOptions& options) {
  for (const std::string& path : {options.output, options.closingLines}) {
    const std::string refusal =
        path.empty() || path == "-" ? "" : RefusalToWrite(path, options.force);
    if (!refusal.empty()) {
      return refusal;
    }
  }
  if (options.output == "-" && isatty(STDOUT_FILENO) == 1) {
    return "standard output is a terminal: send it to a file or a pipe";
  }
  return "";
}

// The whole recording into `out`, the closing lines kept in `closingLines`.
RecordResult Record(const RecordOptions& options, std::FILE* out, std::string& closingLines,
                    bool& finished) {
  auto writer = MakeFrameWriter(options, out);
  ProgressBar bar;
  const RecordResult result = RecordAdvert(
      options, *writer,
      [&](const uint8_t* bytes, size_t count) {
        closingLines.append(reinterpret_cast<const char*>(bytes), count);
      },
      [&](uint64_t done, uint64_t total) { bar.Update(done, total); });
  finished = !result.writeFailed && writer->Finish();
  return result;
}

// The closing lines where --closing-lines says: standard output, a file,
// or nowhere. False when the file could not be written.
bool WriteClosingLinesAsAsked(const RecordOptions& options, const std::string& closingLines) {
  if (options.closingLines == "-") {
    WriteToProcessStandardOutput(reinterpret_cast<const uint8_t*>(closingLines.data()),
                                 closingLines.size());
    return true;
  }
  if (options.closingLines.empty()) {
    return true;
  }
  OutputFile lines(options.closingLines);
  return lines.Open() &&
         std::fwrite(closingLines.data(), 1, closingLines.size(), lines.Stream()) ==
             closingLines.size() &&
         lines.Commit();
}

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
    std::fputs(RecordUsage(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("advert-record %s\n", kAdvertVersion);
    return 0;
  }
  const std::string refusal = RefusalOfOutputs(*options);
  if (!refusal.empty()) {
    return UsageError(refusal);
  }

  RemovePartialFilesOnSignals();
  const bool toStandardOutput = options->output == "-";
  OutputFile file(options->output);
  if (!toStandardOutput && !file.Open()) {
    return CannotWrite(options->output);
  }
  std::string closingLines;
  bool finished = false;
  const RecordResult result =
      Record(*options, toStandardOutput ? stdout : file.Stream(), closingLines, finished);
  if (!finished) {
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
  if (!WriteClosingLinesAsAsked(*options, closingLines)) {
    return CannotWrite(options->closingLines);
  }
  return 0;
}
