// advert-make: the advert with a board's own words, as a program for DOS
// or as a web page of one file.
//
//   advert-make --texts FILE [--force] OUT.COM
//   advert-make --texts FILE [--force] OUT.html
//
// Writes a copy of the built ADVERT.COM with FILE's words in its texts
// block: the same program, byte for byte but for its words, which needs no
// compiler on the board's side. Or the web page, all in one file, that
// plays the advert with those words. See --help.

#include <cstdio>
#include <string>
#include <vector>

#include "advert_version.h"
#include "frontends/dos/advert_com_image.h"
#include "frontends/process/option_table.h"
#include "frontends/process/result.h"
#include "frontends/process/shown_text.h"
#include "frontends/process/signal_actions.h"
#include "frontends/process/standard_descriptors.h"
#include "frontends/record/output_file.h"
#include "frontends/texts/dos_program.h"
#include "frontends/texts/texts_file.h"
#include "frontends/texts/texts_option.h"
#include "frontends/web/one_file_page.h"
#include "tools/advert_page_image.h"

namespace {

enum MakeOption { kTexts, kForce, kHelp, kVersion };

// Nothing is said where even standard error was closed.
constexpr int kNoStandardDescriptors = 1;

const OptionTable kMakeTable = {
    .synopsis = "usage: advert-make --texts FILE [--force] OUT.COM|OUT.html",
    .description =
        "Makes the advert with the words of a texts file (advert --print-texts\n"
        "writes one to start from) as a program for a PC under DOS: OUT.COM is\n"
        "ADVERT.COM as built, with those words in it. OUT.html is the web page\n"
        "in one file that plays the advert with them, from a web site or a disk.",
    .sections = {{.heading = "",
                  .options =
                      {
                          TextsOption(kTexts),
                          {kForce, "force", "",
                           "overwrite OUT if it exists; only a regular file is\n"
                           "ever replaced, never a device, FIFO or symbolic link"},
                          {kHelp, "help", "", "show this and exit", "", 'h'},
                          {kVersion, "version", "", "show the version and exit"},
                      }}},
    .closing =
        "Exit codes: 0 done, 1 could not write (or, for OUT.html, built without the\n"
        "web page), 2 a mistake in the command line or in the texts file.",
};

// The stop signals leave no file behind.
void OnStopSignal(int number) {
  RemovePartialFiles();
  ActAsByDefault(number);
}

// What OUT's ending asks for.
enum class Made { kDosProgram, kWebPage };

struct MakeRequest {
  std::string texts;
  std::string out;
  Made made = Made::kDosProgram;
  bool force = false;
};

Result<MakeRequest> ReadCommandLine(const CommandLine& line) {
  MakeRequest request;
  for (const GivenOption& given : line.options) {
    if (given.id == kTexts) {
      request.texts = *given.value;
    } else if (given.id == kForce) {
      request.force = true;
    }
  }
  if (request.texts.empty()) {
    return CommandLineFailure("say whose words: --texts FILE");
  }
  if (line.operands.empty() || line.operands[0].empty()) {
    return CommandLineFailure("say where to write: OUT.COM or OUT.html");
  }
  if (line.operands.size() > 1) {
    return CommandLineFailure("one output only, not also '" + ShownText(line.operands[1]) + "'");
  }
  request.out = line.operands[0];
  const size_t dot = request.out.rfind('.');
  std::string ending = dot == std::string::npos ? "" : request.out.substr(dot + 1);
  for (char& c : ending) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (ending == "html") {
    request.made = Made::kWebPage;
  } else if (ending != "com") {
    return CommandLineFailure("'" + ShownText(request.out) +
                              "' does not end in .COM (DOS runs only such a name) or .html");
  }
  return request;
}

Outcome Make(const MakeRequest& request) {
  // The person's own mistake first: bad words are bad whatever is made.
  const Result<AdvertTexts> texts = ReadTextsFile(request.texts);
  if (!texts) {
    return texts.failure();
  }
  if (request.made == Made::kWebPage && BuiltAdvertPage().empty()) {
    return WorldFailure("this advert-make was built without the web page, so it makes no " +
                        ShownText(request.out) + "; a .COM it does");
  }
  const Outcome may = MayWrite(request.out, request.force);
  if (!may) {
    return may;
  }
  const Result<std::string> program = request.made == Made::kWebPage
                                          ? OneFilePage(BuiltAdvertPage(), *texts)
                                          : WithTexts(BuiltAdvertCom(), *texts);
  if (!program) {
    return program.failure();
  }
  InstallStopHandler(OnStopSignal, 0, true);
  OutputFile out(request.out, request.force);
  const Outcome opened = out.Open();
  if (!opened) {
    return opened;
  }
  if (std::fwrite(program->data(), 1, program->size(), out.Stream()) != program->size()) {
    return ErrnoFailure("cannot write " + ShownText(request.out));
  }
  return out.Commit();
}

}  // namespace

int main(int argc, char** argv) {
  if (!OpenClosedStandardDescriptors()) {
    return kNoStandardDescriptors;
  }
  FailWritesRatherThanSignal();
  const Result<CommandLine> line =
      ParseCommandLine(kMakeTable, std::vector<std::string>(argv + 1, argv + argc));
  if (!line) {
    return SayFailure("advert-make", line.failure());
  }
  for (const GivenOption& given : line->options) {
    if (given.id == kHelp) {
      return SayOutcome("advert-make", Answer(UsageText(kMakeTable)));
    }
    if (given.id == kVersion) {
      return SayOutcome("advert-make", Answer(std::string("advert-make ") + kAdvertVersion + "\n"));
    }
  }
  const Result<MakeRequest> request = ReadCommandLine(*line);
  if (!request) {
    return SayFailure("advert-make", request.failure());
  }
  return SayOutcome("advert-make", Make(*request));
}
