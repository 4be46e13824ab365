/*
 * Turns the command line into a RecordOptions or a message saying what is wrong. ParseCommandLine
 * splits the arguments by kRecordTable, TakeOption judges each option by itself and collects it in
 * a Given, and ParseRecordOptions then checks the options against each other and fills in what was
 * left out. The later checks rely on the earlier ones: the format must be settled and seconds
 * turned into retraces before the amount to record can be judged.
 */
#include "frontends/record/options.h"

#include <cmath>
#include <cstdlib>

#include "display/emulated/vga_timing.h"
#include "frontends/process/option_table.h"
#include "frontends/process/shown_text.h"
#include "frontends/process/whole_number.h"
#include "frontends/steps/column_steps.h"
#include "frontends/texts/texts_option.h"

namespace {

// The caps on the counts: past about sixteen days of the advert a count is
// a mistake, and one that would keep the recorder busy for hours. The
// column steps' cap is every tool's (column_steps.h), and there is about
// one step to a retrace.
constexpr uint64_t kMostRetraces = 100'000'000;
// At 70.086 retraces a second this is about 70 million retraces, which stays under kMostRetraces.
constexpr uint64_t kMostSeconds = 1'000'000;

// The one form every number on the command line takes: decimal digits,
// and for a span of seconds a fraction after a point. No sign, no blanks,
// no other base, no exponent.
struct Decimal {
  // Exact, so range checks use this and `above` rather than `value`.
  uint64_t whole;  // the part before the point
  // The nearest double to the whole text, good for arithmetic but not for comparing with a cap.
  double value;
  // True for 1.5, false for 2 and for 2.000.
  bool above = false;  // whether the fraction makes it more than `whole`
};

// Splits the text at its first point and checks both halves as digits. "1.5" gives whole 1, value
// 1.5 and `above` true. ".5" is refused because its whole part is empty, "1." because its fraction
// is, and "1.2.3" because a point is left in the fraction.
std::optional<Decimal> ParseDecimal(const std::string& text, bool fractionAllowed) {
  // Where no fraction is allowed the text is not split, so "1.5" fails below on its point.
  const size_t point = fractionAllowed ? text.find('.') : std::string::npos;
  const std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  const auto digitsOnly = [](const std::string& part) {
    return part.find_first_not_of("0123456789") == std::string::npos;
  };
  // No cap is passed, so only a number past 64 bits is refused for its size here; the callers
  // apply their own limits.
  const std::optional<uint64_t> wholeValue = ParseWholeNumber(whole);
  if (!wholeValue || !digitsOnly(fraction) || (point != std::string::npos && fraction.empty())) {
    return std::nullopt;
  }
  // Whether the fraction counts is read from its digits: as a double a
  // long one rounds away, to 0 or across a cap.
  return Decimal{*wholeValue, std::strtod(text.c_str(), nullptr),
                 fraction.find_first_not_of('0') != std::string::npos};
}

// Matches lower case exactly: `--format PNG` is refused, while FormatOfFile lowers a file's ending
// before asking.
std::optional<OutputFormat> FormatNamed(const std::string& name) {
  if (name == "png")
    return OutputFormat::kPng;
  if (name == "gif")
    return OutputFormat::kGif;
  if (name == "y4m")
    return OutputFormat::kY4m;
  if (name == "raw")
    return OutputFormat::kRaw;
  return std::nullopt;
}

std::optional<OutputFormat> FormatOfFile(const std::string& path) {
  const size_t dot = path.rfind('.');
  // A slash after the last dot means the dot belongs to a directory: "run.d/clip" has no ending,
  // "a.b/clip.GIF" has "gif".
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) {
    return std::nullopt;
  }
  std::string ending = path.substr(dot + 1);
  for (char& c : ending) {
    // tolower is undefined for negative values other than EOF, which a plain char above 0x7f may
    // become; hence the cast first.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return FormatNamed(ending);
}

// These ids tie a row of kRecordTable to its case in TakeOption, so a new option needs all three.
enum RecordOption {
  kFrom,
  kFrames,
  kSeconds,
  kKeyAtStep,
  kClosingLines,
  kFormat,
  kFourByThree,
  kForce,
  kTexts,
  kHelp,
  kVersion
};

// Both the parser and the usage text read this table, so an option is described where it is
// declared. The limits in the closing text are typed out, not computed: a change to kMostRetraces,
// kMostSeconds or kMostColumnSteps must be made there too.
const OptionTable kRecordTable = {
    .synopsis = "usage: advert-record [OPTIONS] FILE",
    .description =
        "Runs the advert on the emulated PC's virtual clock, far faster than real\n"
        "time and the same every time, and writes what the display showed at each\n"
        "vertical retrace (70.086 a second) to FILE, or to standard output for '-'.",
    .sections =
        {
            {.heading = "What to record (retraces count from 0; the fade-in is retraces 0 to 63):",
             .options =
                 {
                     {kFrom, "from", "N", "start at retrace N (default 0)"},
                     {kFrames, "frames", "N", "record N retraces"},
                     {kSeconds, "seconds", "S", "record S seconds' worth of retraces"},
                     {kKeyAtStep, "key-at-step", "N",
                      "press a key as column step N (from 1) asks for one; the\n"
                      "advert then winds down, and without --frames or --seconds\n"
                      "everything up to its end is recorded: the fade-out, and\n"
                      "a second of the text screen with the closing lines"},
                     {kClosingLines, "closing-lines", "F",
                      "write the closing lines of a run ended by --key-at-step\n"
                      "to F, or to standard output for '-' (on a terminal as\n"
                      "the PC shows them); by default they are left out, and a\n"
                      "recording that stops before that key cannot have them"},
                 },
             .after =
                 "Without --frames, --seconds or --key-at-step a PNG records one retrace.\n"
                 "\n"
                 "Output, by --format or by FILE's ending:\n"
                 "  png    one retrace as a picture, 320 x 200, or with --4:3 at 1600 x 1200\n"
                 "         (5 x 6 screen pixels per pixel, the CRT's shape)\n"
                 "  gif    an animation, each frame with the palette it had; GIF times frames\n"
                 "         in hundredths of a second and browsers slow down anything shorter\n"
                 "         than two, so every second retrace is kept, shown for 3 or 2\n"
                 "         hundredths in turn: the animation runs at the advert's real speed\n"
                 "  y4m    YUV4MPEG2 video at 70.086 frames a second (4:2:0, BT.601), ready\n"
                 "         for 'advert-record ... - | ffmpeg -i - out.mp4'; with --4:3 it\n"
                 "         marks the pixels 5:6 so that players show the CRT's shape\n"
                 "  raw    per retrace, 64,000 bytes of frame buffer and then 768 of palette\n"
                 "         (6-bit red, green, blue), as advert-dump writes them"},
            {.heading = "Other options:",
             .options =
                 {
                     {kFormat, "format", "F", "png, gif, y4m or raw"},
                     {kFourByThree, "4:3", "", "see png and y4m"},
                     {kForce, "force", "",
                      "overwrite FILE if it exists; only a regular file is\n"
                      "ever replaced, never a device, FIFO or symbolic link,\n"
                      "and it is left no more open than it was"},
                     TextsOption(kTexts),
                     {kHelp, "help", "", "show this and exit", "", 'h'},
                     {kVersion, "version", "", "show the version and exit"},
                 }},
        },
    .closing =
        "Numbers are decimal digits; --seconds may have a fraction (1.5). --from and\n"
        "--frames go up to 100000000 retraces, --key-at-step to 100000000 column\n"
        "steps and --seconds to 1000000: about sixteen days of the advert.\n"
        "Files are made with mode 0666 less the umask. Interrupted (SIGINT, SIGTERM,\n"
        "SIGHUP), it leaves no file behind; where the file system has unnamed files,\n"
        "not even when killed; nor when a file cannot be written (a full disk, a\n"
        "closed pipe, past the file size limit).\n"
        "\n"
        "Exit codes: 0 done, 1 could not write, 2 a mistake in the command line.",
};

// What the options say, before the checks between them.
struct Given {
  RecordOptions options;
  // Empty unless --format was given; the file's ending is then consulted.
  std::optional<OutputFormat> format;
  // Kept apart from options.retraces until the end, so that --frames and --seconds given together
  // can be noticed.
  std::optional<double> seconds;
};

// A count in decimal digits up to `most`, or the mistake said.
Result<uint64_t> TakeCount(const GivenOption& option, uint64_t most, const char* unit) {
  // With no fraction allowed, the whole part is the entire number and comparing it with `most` is
  // enough.
  const std::optional<Decimal> number = ParseDecimal(*option.value, false);
  if (!number || number->whole > most) {
    return CommandLineFailure(option.name + " takes a whole number of " + unit + " up to " +
                              std::to_string(most) + ", not '" + ShownText(*option.value) + "'");
  }
  return number->whole;
}

// What one option means, or the mistake said when its value is not one it
// takes.
Outcome TakeOption(const GivenOption& option, Given& given) {
  RecordOptions& o = given.options;
  switch (option.id) {
    case kHelp:
      o.help = true;
      return Done{};
    case kVersion:
      o.version = true;
      return Done{};
    case kForce:
      o.force = true;
      return Done{};
    case kTexts:
      o.texts = *option.value;
      return Done{};
    case kFourByThree:
      o.fourByThree = true;
      return Done{};
    case kFormat:
      // An unknown name leaves this empty, which must be reported at once: later an empty format
      // means that none was given.
      given.format = FormatNamed(*option.value);
      if (!given.format) {
        return CommandLineFailure("unknown format '" + ShownText(*option.value) +
                                  "': png, gif, y4m or raw");
      }
      return Done{};
    case kFrom: {
      const Result<uint64_t> from = TakeCount(option, kMostRetraces, "retraces");
      if (!from) {
        return from.failure();
      }
      o.fromRetrace = *from;
      return Done{};
    }
    case kFrames: {
      const Result<uint64_t> frames = TakeCount(option, kMostRetraces, "retraces");
      if (!frames) {
        return frames.failure();
      }
      // Zero is let through here and refused in ParseRecordOptions, after --help and --version
      // have had their turn.
      o.retraces = *frames;
      return Done{};
    }
    case kKeyAtStep: {
      const Result<uint64_t> step = TakeCount(option, kMostColumnSteps, "column steps");
      if (!step) {
        return step.failure();
      }
      // Steps are numbered from 1, and the key's retrace is later worked out as kFadeRetraces - 1
      // plus this number.
      if (*step == 0) {
        return CommandLineFailure("--key-at-step counts column steps from 1");
      }
      o.keyAtStep = *step;
      return Done{};
    }
    case kSeconds: {
      const std::string& text = *option.value;
      const auto number = ParseDecimal(text, true);
      // Judged by digits, not by the double: "0.000" is refused, while a fraction too small for a
      // double still counts as above 0.
      const bool positive = number && (number->whole > 0 || number->above);
      // Exactly 1000000 or 1000000.0 passes. 1000000.00000000000000000001 is refused, though as a
      // double it equals the cap.
      const bool past = number && (number->whole > kMostSeconds ||
                                   (number->whole == kMostSeconds && number->above));
      if (!positive || past) {
        return CommandLineFailure("--seconds takes a span above 0 and up to " +
                                  std::to_string(kMostSeconds) + " in decimal digits, not '" +
                                  ShownText(text) + "'");
      }
      given.seconds = number->value;
      return Done{};
    }
    case kClosingLines:
      o.closingLines = *option.value;
      // An empty name is how the later checks recognise that no closing lines were asked for, so
      // it cannot be accepted as a value.
      if (o.closingLines.empty()) {
        return CommandLineFailure(
            "--closing-lines names no file: give one, or - for standard output");
      }
      return Done{};
  }
  return Done{};
}

}  // namespace

std::string RecordUsage() {
  return UsageText(kRecordTable);
}

Result<RecordOptions> ParseRecordOptions(const std::vector<std::string>& args) {
  const Result<CommandLine> line = ParseCommandLine(kRecordTable, args);
  if (!line) {
    return line.failure();
  }
  Given given;
  // The first bad value ends the parse, even when --help is also on the line.
  for (const GivenOption& option : line->options) {
    const Outcome taken = TakeOption(option, given);
    if (!taken) {
      return taken.failure();
    }
  }
  RecordOptions& o = given.options;
  std::optional<OutputFormat>& format = given.format;
  const std::optional<double>& seconds = given.seconds;
  // Operands are checked before --help and --version are honoured, so two files are a mistake even
  // with those.
  if (line->operands.size() > 1) {
    return CommandLineFailure("one output file only, not also '" + ShownText(line->operands[1]) +
                              "'");
  }
  if (!line->operands.empty() && line->operands[0].empty()) {
    return CommandLineFailure("an empty FILE names no file: give one, or - for standard output");
  }
  const bool haveOutput = !line->operands.empty();
  if (haveOutput) {
    o.output = line->operands[0];
  }
  // Returned before the remaining checks, so neither needs a FILE; the format and the amount to
  // record may then be unsettled.
  if (o.help || o.version) {
    return o;
  }
  if (!haveOutput) {
    return CommandLineFailure("say where to write: a FILE, or - for standard output");
  }
  // An explicit --format wins over the ending: `--format raw clip.gif` writes raw data.
  if (!format) {
    format = FormatOfFile(o.output);
  }
  // Standard output always needs --format, since "-" has no ending to go by.
  if (!format) {
    return CommandLineFailure("cannot tell the format from '" + ShownText(o.output) +
                              "': give --format");
  }
  o.format = *format;
  // This has to come before the conversion below, which fills in retraces itself and would hide
  // the clash.
  if (seconds && o.retraces) {
    return CommandLineFailure("--frames and --seconds say the same thing: give one");
  }
  if (seconds) {
    // Seconds times the pixel clock gives dots, and dots over the dots of a frame gives retraces:
    // 1.5 seconds is 105.13, rounded to 105. The cap on seconds keeps the result well within
    // range.
    o.retraces = static_cast<uint64_t>(
        std::llround(*seconds * vga::kPixelClockHz / static_cast<double>(vga::kDotsPerFrame)));
    // A span under half a retrace rounds to 0: 0.005 seconds is 0.35 of one. It was accepted as
    // above 0, so it records one retrace.
    if (*o.retraces == 0) {
      o.retraces = 1;
    }
  }
  // Only an explicit --frames 0 gets here with 0, since a span of seconds has been raised to at
  // least 1.
  if (o.retraces && *o.retraces == 0) {
    return CommandLineFailure("--frames 0 records nothing");
  }
  if (o.format == OutputFormat::kPng) {
    // No count at all passes as one, and so does --seconds 0.01, which rounds to a single retrace.
    if (o.retraces.value_or(1) != 1) {
      return CommandLineFailure("a PNG holds one retrace: use --frames 1, or gif or y4m for more");
    }
    // Filled in even beside --key-at-step, so a PNG never runs on to the advert's end and passes
    // the amount check below.
    o.retraces = 1;
    if (o.output == "-") {
      return CommandLineFailure("a PNG goes to a file, not standard output");
    }
  }
  if (o.format == OutputFormat::kGif && o.output == "-") {
    return CommandLineFailure("a GIF goes to a file, not standard output");
  }
  // With only --key-at-step, retraces stays empty, which stands for recording up to the advert's
  // end.
  if (!o.retraces && !o.keyAtStep) {
    return CommandLineFailure("say how much to record: --frames, --seconds or --key-at-step");
  }
  if (!o.closingLines.empty() && !o.keyAtStep) {
    return CommandLineFailure("--closing-lines needs --key-at-step: only a key ends the advert");
  }
  // Compares the spelling only, which also catches "-" given for both. Two spellings of one file
  // are looked for in OutputsMayBeWritten, before recording starts.
  if (!o.closingLines.empty() && o.closingLines == o.output) {
    return CommandLineFailure("the closing lines and the recording cannot share a file");
  }
  // Column step n asks for its key once retrace 63 + n has come; the
  // recording's own key, pressed as its last retrace comes, would be there
  // first and end the advert instead, with lines of no run asked for.
  const uint64_t keyRetrace = o.keyAtStep ? kFadeRetraces - 1 + *o.keyAtStep : 0;
  // The last retrace recorded is from + count - 1, and count is at least 1 by now, so the
  // subtraction cannot wrap. It must lie beyond the key's retrace: with --key-at-step 10 the key
  // comes at 73, so from 0, --frames 74 ends at 73 and is refused, while 75 ends at 74 and passes.
  if (!o.closingLines.empty() && o.retraces && o.fromRetrace + *o.retraces - 1 <= keyRetrace) {
    return CommandLineFailure("--closing-lines: the recording stops at retrace " +
                              std::to_string(o.fromRetrace + *o.retraces - 1) +
                              ", before the key of --key-at-step " + std::to_string(*o.keyAtStep) +
                              " at retrace " + std::to_string(keyRetrace) + " ends the advert");
  }
  return o;
}
