// advert-dump: the advert's picture after its start-up and N column steps.
//
//   advert-dump [--font FILE] [--palette FILE] N
//   advert-dump --help | --version
//
// Runs the advert on the emulated PC's virtual clock up to the end of the
// fade-in, then N whole column steps (band work and palette rotation, the
// rotation's last write included), and writes to standard output the
// 64,000 bytes of the frame buffer and then the 768 bytes of the palette
// (6-bit values, entry 0 first, red, green, blue). A character set of 4,096
// bytes and a mode 13h default palette of 768 bytes may be given in place
// of the built-in ones, such as those read off a real PC.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "advert_version.h"
#include "display/emulated/emulated_pc.h"
#include "frontends/process/option_table.h"
#include "frontends/process/shown_text.h"
#include "frontends/process/signal_actions.h"
#include "frontends/process/standard_descriptors.h"
#include "frontends/process/whole_number.h"
#include "frontends/record/progress_bar.h"
#include "frontends/steps/column_steps.h"
#include "frontends/texts/texts_option.h"

namespace {

constexpr uint64_t kMostSteps = 100'000'000;

enum DumpOption { kFont, kPalette, kTexts, kHelp, kVersion };

const OptionTable kDumpTable = {
    .synopsis = "usage: advert-dump [--font FILE] [--palette FILE] N",
    .description =
        "Runs the advert on the emulated PC's virtual clock up to the end of the\n"
        "fade-in, then N column steps, and writes the picture as it then stands\n"
        "to standard output: 64,000 bytes of frame buffer (one palette index per\n"
        "pixel), then 768 bytes of palette (6-bit red, green, blue per entry).",
    .sections = {{.heading = "",
                  .options =
                      {
                          {kFont, "font", "FILE",
                           "a character set of 4,096 bytes (8 x 16, 256 characters)\n"
                           "in place of the built-in one",
                           "", 0, "a file of 4,096 bytes"},
                          {kPalette, "palette", "FILE",
                           "a mode 13h default palette of 768 bytes in place of\n"
                           "the built-in one",
                           "", 0, "a file of 768 bytes"},
                          TextsOption(kTexts),
                          {kHelp, "help", "", "show this and exit"},
                          {kVersion, "version", "", "show the version and exit"},
                      }}},
    .closing =
        "N is a count of column steps in decimal digits, 0 to 100000000.\n"
        "\n"
        "Exit codes: 0 done, 1 could not write, 2 a mistake in the command line\n"
        "or in a FILE.",
};

void OnStopSignal(int number) {
  EraseProgressBar();
  ActAsByDefault(number);
}

[[noreturn]] void Usage(const std::string& problem) {
  std::exit(SayCommandLineMistake("advert-dump", problem));
}

// Reads a file of exactly `size` bytes. Only a regular file is read, and
// its size is checked before a byte of it is: a directory, a device that
// never ends or a FIFO that never delivers is refused at once.
std::vector<uint8_t> ReadExactly(const char* path, size_t size, const char* what) {
  const std::string shown = ShownText(path);
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    Usage(std::string("cannot read ") + what + " " + shown + ": " + std::strerror(errno));
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Usage(shown + " is not a regular file; a " + what + " is one of " + std::to_string(size) +
          " bytes");
  }
  if (static_cast<uint64_t>(st.st_size) != size) {
    Usage(shown + " holds " + std::to_string(st.st_size) + " bytes; a " + what + " is " +
          std::to_string(size));
  }
  std::vector<uint8_t> bytes(size);
  size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd, bytes.data() + got, size - got);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      Usage(std::string("cannot read ") + what + " " + shown + ": " +
            (n < 0 ? std::strerror(errno) : "it ended early"));
    }
    got += static_cast<size_t>(n);
  }
  close(fd);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (!OpenClosedStandardDescriptors()) {
    return 1;
  }
  PcRom rom = PcRom::Builtin();
  std::string error;
  const std::optional<CommandLine> line =
      ParseCommandLine(kDumpTable, std::vector<std::string>(argv + 1, argv + argc), error);
  if (!line) {
    Usage(error);
  }
  for (const GivenOption& option : line->options) {
    if (option.id == kHelp) {
      return Answer("advert-dump", UsageText(kDumpTable));
    }
    if (option.id == kVersion) {
      return Answer("advert-dump", std::string("advert-dump ") + kAdvertVersion + "\n");
    }
  }
  for (const GivenOption& option : line->options) {
    const char* path = option.value ? option.value->c_str() : nullptr;
    if (option.id == kFont) {
      const auto bytes = ReadExactly(path, sizeof rom.font, "character set");
      std::memcpy(rom.font, bytes.data(), bytes.size());
    } else if (option.id == kPalette) {
      const auto bytes = ReadExactly(path, sizeof rom.defaultPalette, "palette");
      std::memcpy(&rom.defaultPalette, bytes.data(), bytes.size());
    } else if (option.id == kTexts) {
      const Outcome used = UseTexts(path);
      if (!used) {
        std::exit(SayFailure("advert-dump", used.failure()));
      }
    }
  }
  const char* count = line->operands.empty() ? nullptr : line->operands[0].c_str();
  if (line->operands.size() > 1) {
    Usage("unexpected argument '" + ShownText(line->operands[1]) + "'");
  }
  if (count == nullptr) {
    Usage("the number of column steps is missing");
  }
  const std::optional<uint64_t> steps = ParseWholeNumber(count, kMostSteps);
  if (!steps) {
    Usage("'" + ShownText(count) + "' is not a number of column steps (0 to 100000000)");
  }

  VirtualClock clock;
  EmulatedPc pc(clock, rom);
  ActiveMachine active(pc);
  {
    // A long run shows how far it has come, and leaves no bar behind.
    InstallStopHandler(OnStopSignal, 0, true);
    ProgressBar bar("column steps");
    pc.SetRetraceObserver([&](const Screen& screen) {
      // Column step n waits for retrace 63 + n.
      const uint64_t done = screen.retrace < kFadeRetraces ? 0 : screen.retrace + 1 - kFadeRetraces;
      bar.Update(done, *steps);
    });
    RunToColumnStep(pc, *steps);
    pc.SetRetraceObserver(nullptr);
  }

  const PaletteSnapshot& palette = pc.Dac().Palette();
  if (std::fwrite(pc.Pixels(), 1, kFrameBufferSize, stdout) != kFrameBufferSize ||
      std::fwrite(&palette, 1, sizeof palette, stdout) != sizeof palette ||
      std::fflush(stdout) != 0) {
    std::fprintf(stderr, "advert-dump: cannot write standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
