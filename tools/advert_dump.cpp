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
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "advert_version.h"
#include "display/emulated/emulated_pc.h"
#include "frontends/process/option_table.h"
#include "frontends/process/result.h"
#include "frontends/process/shown_text.h"
#include "frontends/process/signal_actions.h"
#include "frontends/process/standard_descriptors.h"
#include "frontends/process/whole_number.h"
#include "frontends/record/progress_bar.h"
#include "frontends/steps/column_steps.h"
#include "frontends/texts/texts_option.h"

namespace {

// Nothing is said where even standard error was closed.
constexpr int kNoStandardDescriptors = 1;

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
        "Exit codes: 0 done, 1 could not read a FILE or write the picture, 2 a\n"
        "mistake in the command line or a FILE of the wrong kind or size.",
};

void OnStopSignal(int number) {
  EraseProgressBar();
  ActAsByDefault(number);
}

// A descriptor closed however its reading ends.
struct ClosedAtEnd {
  int fd;
  ~ClosedAtEnd() { close(fd); }
};

// Reads a file of exactly `size` bytes. Only a regular file is read, and
// its size is checked before a byte of it is: a directory, a device that
// never ends or a FIFO that never delivers is refused at once. A file of
// the wrong kind or size is a mistake in the command line; one that
// cannot be opened or read is the world's.
Result<std::vector<uint8_t>> ReadExactly(const char* path, size_t size, const char* what) {
  const std::string shown = ShownText(path);
  const std::string cannotRead = std::string("cannot read ") + what + " " + shown;
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return ErrnoFailure(cannotRead);
  }
  const ClosedAtEnd closed{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    return CommandLineFailure(shown + " is not a regular file; a " + what + " is one of " +
                              std::to_string(size) + " bytes");
  }
  if (static_cast<uint64_t>(st.st_size) != size) {
    return CommandLineFailure(shown + " holds " + std::to_string(st.st_size) + " bytes; a " + what +
                              " is " + std::to_string(size));
  }
  std::vector<uint8_t> bytes(size);
  size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd, bytes.data() + got, size - got);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      return ErrnoFailure(cannotRead);
    }
    if (n == 0) {
      return WorldFailure(cannotRead + ": it ended early");
    }
    got += static_cast<size_t>(n);
  }
  return bytes;
}

// The number of column steps the command line asks for, with the files it
// names read: the character set and palette into `rom`, the texts into
// the advert's.
Result<uint64_t> ReadCommandLine(const CommandLine& line, PcRom& rom) {
  for (const GivenOption& option : line.options) {
    const char* path = option.value ? option.value->c_str() : nullptr;
    if (option.id == kFont) {
      const auto bytes = ReadExactly(path, sizeof rom.font, "character set");
      if (!bytes) {
        return bytes.failure();
      }
      std::memcpy(rom.font, bytes->data(), bytes->size());
    } else if (option.id == kPalette) {
      const auto bytes = ReadExactly(path, sizeof rom.defaultPalette, "palette");
      if (!bytes) {
        return bytes.failure();
      }
      std::memcpy(&rom.defaultPalette, bytes->data(), bytes->size());
    } else if (option.id == kTexts) {
      const Outcome used = UseTexts(path);
      if (!used) {
        return used.failure();
      }
    }
  }
  if (line.operands.size() > 1) {
    return CommandLineFailure("unexpected argument '" + ShownText(line.operands[1]) + "'");
  }
  if (line.operands.empty()) {
    return CommandLineFailure("the number of column steps is missing");
  }
  const std::string& count = line.operands[0];
  const std::optional<uint64_t> steps = ParseWholeNumber(count, kMostColumnSteps);
  if (!steps) {
    return CommandLineFailure("'" + ShownText(count) +
                              "' is not a number of column steps (0 to 100000000)");
  }
  return *steps;
}

// The picture as it stands, to standard output.
Outcome WritePicture(EmulatedPc& pc) {
  const PaletteSnapshot& palette = pc.Dac().Palette();
  if (std::fwrite(pc.Pixels(), 1, kFrameBufferSize, stdout) != kFrameBufferSize ||
      std::fwrite(&palette, 1, sizeof palette, stdout) != sizeof palette ||
      std::fflush(stdout) != 0) {
    return ErrnoFailure("cannot write standard output");
  }
  return Done{};
}

}  // namespace

int main(int argc, char** argv) {
  if (!OpenClosedStandardDescriptors()) {
    return kNoStandardDescriptors;
  }
  const Result<CommandLine> line =
      ParseCommandLine(kDumpTable, std::vector<std::string>(argv + 1, argv + argc));
  if (!line) {
    return SayFailure("advert-dump", line.failure());
  }
  for (const GivenOption& option : line->options) {
    if (option.id == kHelp) {
      return SayOutcome("advert-dump", Answer(UsageText(kDumpTable)));
    }
    if (option.id == kVersion) {
      return SayOutcome("advert-dump", Answer(std::string("advert-dump ") + kAdvertVersion + "\n"));
    }
  }
  PcRom rom = PcRom::Builtin();
  const Result<uint64_t> steps = ReadCommandLine(*line, rom);
  if (!steps) {
    return SayFailure("advert-dump", steps.failure());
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
  return SayOutcome("advert-dump", WritePicture(pc));
}
