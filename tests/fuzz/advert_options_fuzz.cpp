// advert's command line: whatever the arguments, either a mistake said in
// words or options.

#include "frontends/main/command_line.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto options = ParseAdvertOptions(ArgumentsOf(data, size), error);
  MustHold(options.has_value() || !error.empty(), "a mistake is said");
  return 0;
}
