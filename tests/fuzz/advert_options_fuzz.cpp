// advert's command line: whatever the arguments, either a mistake said in
// words or options.

#include "frontends/main/command_line.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Result<AdvertOptions> options = ParseAdvertOptions(ArgumentsOf(data, size));
  MustHold(options || !options.failure().message.empty(), "a mistake is said");
  MustHold(options || options.failure().kind == FailureKind::kCommandLine,
           "a mistake of the command line");
  return 0;
}
