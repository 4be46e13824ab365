// advert-record: the advert as pictures and video, faster than real time.
// See RecordUsage, or run it with --help.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "advert_version.h"
#include "display/emulated/standard_output.h"
#include "frontends/process/option_table.h"
#include "frontends/process/result.h"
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

// Nothing is said where even standard error was closed.
constexpr int kNoStandardDescriptors = 1;

Failure CannotWrite(const std::string& path) {
  return ErrnoFailure("cannot write " + ShownText(path));
}

// The stop signals leave no file behind, and no bar on the terminal.
void OnStopSignal(int number) {
  RemovePartialFiles();
  EraseProgressBar();
  ActAsByDefault(number);
}

bool IsFile(const std::string& path) {
  return !path.empty() && path != "-";
}

// Whether the outputs may be written, before anything is: not a file there
// without --force, nor something that is not a file, nor the two outputs
// one file, nor the recording's bytes to a terminal. Each is a mistake in
// the command line.
Outcome OutputsMayBeWritten(const RecordOptions& options) {
  for (const std::string& path : {options.output, options.closingLines}) {
    if (IsFile(path)) {
      const Outcome may = MayWrite(path, options.force);
      if (!may) {
        return CommandLineFailure(may.failure().message);
      }
    }
  }
  if (IsFile(options.output) && IsFile(options.closingLines) &&
      NameOneFile(options.output, options.closingLines)) {
    return CommandLineFailure("the closing lines and the recording cannot share a file");
  }
  if (options.output == "-" && isatty(STDOUT_FILENO) == 1) {
    return CommandLineFailure("standard output is a terminal: send it to a file or a pipe");
  }
  return Done{};
}

// The whole recording into `out`, the closing lines kept in `closingLines`.
Result<RecordResult> RecordInto(const RecordOptions& options, std::FILE* out,
                                std::string& closingLines) {
  auto writer = MakeFrameWriter(options, out);
  ProgressBar bar;
  const RecordResult result = RecordAdvert(
      options, *writer,
      [&](const uint8_t* bytes, size_t count) {
        closingLines.append(reinterpret_cast<const char*>(bytes), count);
      },
      [&](uint64_t done, uint64_t total) { bar.Update(done, total); });
  if (result.writeFailed) {
    errno = result.writeError;
    return CannotWrite(options.output);
  }
  if (!writer->Finish()) {
    return CannotWrite(options.output);
  }
  return result;
}

// Everything after the command line: the texts, the checks of the
// outputs, the recording and its files given their names.
Outcome Record(const RecordOptions& options) {
  if (options.texts) {
    const Outcome used = UseTexts(*options.texts);
    if (!used) {
      return used;
    }
  }
  const Outcome may = OutputsMayBeWritten(options);
  if (!may) {
    return may;
  }

  // Every file is made, unseen, before the recording starts, so that one
  // that cannot be is found before the work; none gets its name until all
  // are written.
  InstallStopHandler(OnStopSignal, 0, true);
  const bool toStandardOutput = options.output == "-";
  const bool linesToFile = IsFile(options.closingLines);
  OutputFile file(options.output, options.force);
  if (!toStandardOutput) {
    const Outcome opened = file.Open();
    if (!opened) {
      return opened;
    }
  }
  OutputFile lines(options.closingLines, options.force);
  if (linesToFile) {
    const Outcome opened = lines.Open();
    if (!opened) {
      return opened;
    }
  }
  std::string closingLines;
  const Result<RecordResult> result =
      RecordInto(options, toStandardOutput ? stdout : file.Stream(), closingLines);
  if (!result) {
    return result.failure();
  }
  if (!toStandardOutput) {
    const Outcome finished = file.Finish();
    if (!finished) {
      return finished;
    }
  }
  if (result->recorded == 0) {
    return CommandLineFailure("nothing recorded: the recording ended at retrace " +
                              std::to_string(result->lastRetrace) + ", before --from " +
                              std::to_string(options.fromRetrace));
  }
  if (linesToFile) {
    if (std::fwrite(closingLines.data(), 1, closingLines.size(), lines.Stream()) !=
        closingLines.size()) {
      return CannotWrite(options.closingLines);
    }
    const Outcome finished = lines.Finish();
    if (!finished) {
      return finished;
    }
  }
  // The lines to standard output before any file gets its name: where they
  // cannot be written, the recording is not left as if all went well.
  if (options.closingLines == "-" &&
      !WriteToProcessStandardOutput(reinterpret_cast<const uint8_t*>(closingLines.data()),
                                    closingLines.size())) {
    return CannotWrite("standard output");
  }
  if (!toStandardOutput) {
    const Outcome committed = file.Commit();
    if (!committed) {
      return committed;
    }
  }
  if (linesToFile) {
    return lines.Commit();
  }
  return Done{};
}

}  // namespace

int main(int argc, char** argv) {
  if (!OpenClosedStandardDescriptors()) {
    return kNoStandardDescriptors;
  }
  FailWritesRatherThanSignal();
  const Result<RecordOptions> options =
      ParseRecordOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) {
    return SayFailure("advert-record", options.failure());
  }
  if (options->help) {
    return SayOutcome("advert-record", Answer(RecordUsage()));
  }
  if (options->version) {
    return SayOutcome("advert-record",
                      Answer(std::string("advert-record ") + kAdvertVersion + "\n"));
  }
  return SayOutcome("advert-record", Record(*options));
}
