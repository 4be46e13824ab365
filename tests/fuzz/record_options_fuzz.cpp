// advert-record's command line: whatever the arguments, either a mistake
// said in words or options within every cap.

#include "frontends/record/options.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Result<RecordOptions> options = ParseRecordOptions(ArgumentsOf(data, size));
  if (!options) {
    MustHold(!options.failure().message.empty(), "a mistake is said");
    MustHold(options.failure().kind == FailureKind::kCommandLine, "a mistake of the command line");
    return 0;
  }
  if (options->help || options->version) {
    return 0;
  }
  constexpr uint64_t kCap = 100'000'000;
  MustHold(options->fromRetrace <= kCap, "--from within its cap");
  MustHold(options->retraces.value_or(1) >= 1 && options->retraces.value_or(1) <= kCap,
           "--frames or --seconds within the cap, and above 0");
  MustHold(options->keyAtStep.value_or(1) >= 1 && options->keyAtStep.value_or(1) <= kCap,
           "--key-at-step within its cap");
  MustHold(!options->output.empty(), "an output");
  MustHold(options->closingLines.empty() || options->closingLines != options->output,
           "the closing lines not where the recording goes");
  // Column step n asks for its key once retrace 63 + n has come.
  MustHold(options->closingLines.empty() || !options->retraces ||
               options->fromRetrace + *options->retraces > 64 + *options->keyAtStep,
           "closing lines only from a recording that reaches the key");
  return 0;
}
