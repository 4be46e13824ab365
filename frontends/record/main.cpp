// advert-record: the advert as pictures and video, faster than real time.
// See RecordUsage, or run it with --help.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "advert_version.h"
#include "display/emulated/standard_output.h"
#include "frontends/process/option_table.h"
#include "frontends/process/shown_text.h"
#include "frontends/process/signal_actions.h"
#include "frontends/process/standard_descriptors.h"
#include "frontends/record/frame_writer.h"
#include "frontends/record/options.h"
#include "frontends/record/output_file.h"
#include "frontends/record/progress_bar.h"
#include "frontends/record/recorder.h"
#include "frontends/texts/texts_option.h"

namespace {

constexpr int kWriteError = 1;

int CannotWrite(const std::string& path) {
  std::fprintf(stderr, "advert-record: cannot write %s: %s\n", ShownText(path).c_str(),
               std::strerror(errno));
  return kWriteError;
}

// The stop signals leave no file behind, and no bar on the terminal.
void OnStopSignal(int number) {
  RemovePartialFiles();
  EraseProgressBar();
  ActAsByDefault(number);
}

int UsageError(const std::string& problem) {
  return SayCommandLineMistake("advert-record", problem);
}

// Why the outputs may not be written, before anything is: a file there
// without --force, something that is not a file, the two outputs one
// file, the recording's bytes to a terminal. Empty when they may.
std::string RefusalOfOutputs(const RecordOptions& options) {
  for (const std::string& path : {options.output, options.closingLines}) {
    const std::string refusal =
        path.empty() || path == "-" ? "" : RefusalToWrite(path, options.force);
    if (!refusal.empty()) {
      return refusal;
    }
  }
  const auto isFile = [](const std::string& path) { return !path.empty() && path != "-"; };
  if (isFile(options.output) && isFile(options.closingLines) &&
      NameOneFile(options.output, options.closingLines)) {
    return "the closing lines and the recording cannot share a file";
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
  if (result.writeFailed) {
    errno = result.writeError;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (!OpenClosedStandardDescriptors()) {
    return kWriteError;
  }
  FailWritesRatherThanSignal();
  std::string error;
  const auto options = ParseRecordOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    return UsageError(error);
  }
  if (options->help) {
    return Answer("advert-record", RecordUsage());
  }
  if (options->version) {
    return Answer("advert-record", std::string("advert-record ") + kAdvertVersion + "\n");
  }
  if (options->texts) {
    const Outcome used = UseTexts(*options->texts);
    if (!used) {
      return SayFailure("advert-record", used.failure());
    }
  }
  const std::string refusal = RefusalOfOutputs(*options);
  if (!refusal.empty()) {
    return UsageError(refusal);
  }

  // Every file is made, unseen, before the recording starts, so that one
  // that cannot be is found before the work; none gets its name until all
  // are written.
  InstallStopHandler(OnStopSignal, 0, true);
  const bool toStandardOutput = options->output == "-";
  const bool linesToFile = !options->closingLines.empty() && options->closingLines != "-";
  OutputFile file(options->output, options->force);
  if (!toStandardOutput && !file.Open()) {
    return CannotWrite(options->output);
  }
  OutputFile lines(options->closingLines, options->force);
  if (linesToFile && !lines.Open()) {
    return CannotWrite(options->closingLines);
  }
  std::string closingLines;
  bool finished = false;
  const RecordResult result =
      Record(*options, toStandardOutput ? stdout : file.Stream(), closingLines, finished);
  if (!finished || (!toStandardOutput && !file.Finish())) {
    return CannotWrite(options->output);
  }
  if (result.recorded == 0) {
    return UsageError("nothing recorded: the recording ended at retrace " +
                      std::to_string(result.lastRetrace) + ", before --from " +
                      std::to_string(options->fromRetrace));
  }
  if (linesToFile && (std::fwrite(closingLines.data(), 1, closingLines.size(), lines.Stream()) !=
                          closingLines.size() ||
                      !lines.Finish())) {
    return CannotWrite(options->closingLines);
  }
  // The lines to standard output before any file gets its name: where they
  // cannot be written, the recording is not left as if all went well.
  if (options->closingLines == "-" &&
      !WriteToProcessStandardOutput(reinterpret_cast<const uint8_t*>(closingLines.data()),
                                    closingLines.size())) {
    return CannotWrite("standard output");
  }
  if (!toStandardOutput && !file.Commit()) {
    return CannotWrite(options->output);
  }
  if (linesToFile && !lines.Commit()) {
    return CannotWrite(options->closingLines);
  }
  return 0;
}
