/*
 * Tests the parser and the usage text that both work from one OptionTable. ParseCommandLine turns
 * a list of words into options, in the order given, and operands, or into a failure that names the
 * first mistake. The small table below has options with and without a value, a second spelling and
 * a one-letter form, so that the cases can reach each of these.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/process/option_table.h"

namespace {

// Unscoped, so that the ids convert to the plain int that Given holds.
enum Id { kHelp, kForce, kFrom, kColours, kClosingLines };

// An empty value name, as for force and help, marks an option that takes no value. The colours
// entry adds a second spelling, no letter (0) and the hint that follows "needs a value"; help adds
// the letter h.
const OptionTable kTable = {
    .synopsis = "usage: example [OPTIONS] FILE",
    .description = "Does what it is told.",
    .sections = {{.heading = "What to do:",
                  .options = {{kFrom, "from", "N", "start at N\n(default 0)"},
                              {kColours, "colours", "MODE", "a or b", "colors", 0, "a or b"},
                              {kClosingLines, "closing-lines", "FILE", "too long to share"}},
                  .after = "Then it stops."},
                 {.heading = "Other options:",
                  .options = {{kForce, "force", "", "overwrite"},
                              {kHelp, "help", "", "show this and exit", "", 'h'}}}},
    .closing = "Exit codes: 0 done.",
};

// The name is expected as typed, so --colors keeps its spelling and -h stays -h while the id says
// which option it is. No value and an empty value are different results.
struct Given {
  int id;
  const char* name;
  std::optional<std::string> value;
};

// Quotes the words so that an empty one, or one with spaces, can be seen in a failure message.
std::string Joined(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& w : words) {
    joined += "'" + w + "' ";
  }
  return joined;
}

}  // namespace

TEST(OptionTable, SplitsTheWordsIntoOptionsAndOperands) {
  struct Case {
    std::vector<std::string> args;
    std::vector<Given> options;
    std::vector<std::string> operands;
  } cases[] = {
      {{"--from", "3"}, {{kFrom, "--from", "3"}}, {}},
      {{"--from=3"}, {{kFrom, "--from", "3"}}, {}},
      {{"--from="}, {{kFrom, "--from", ""}}, {}},
      {{"--closing-lines=a=b.txt"}, {{kClosingLines, "--closing-lines", "a=b.txt"}}, {}},
      // A value is the next word, whatever it looks like.
      {{"--from", "--force"}, {{kFrom, "--from", "--force"}}, {}},
      {{"--from", "-"}, {{kFrom, "--from", "-"}}, {}},
      {{"--colors", "a"}, {{kColours, "--colors", "a"}}, {}},
      {{"-h"}, {{kHelp, "-h", std::nullopt}}, {}},
      {{"--force", "--force"}, {{kForce, "--force", {}}, {kForce, "--force", {}}}, {}},
      {{"--from", "1", "--from=2"}, {{kFrom, "--from", "1"}, {kFrom, "--from", "2"}}, {}},
      // Options and operands in any order, operands kept in theirs.
      {{"a", "--force", "b"}, {{kForce, "--force", {}}}, {"a", "b"}},
      {{"-"}, {}, {"-"}},
      {{""}, {}, {""}},
      {{"a=b.gif"}, {}, {"a=b.gif"}},
      // "--" ends the options: what follows is an operand, a dash or not.
      {{"--", "--force"}, {}, {"--force"}},
      {{"--force", "--", "-x", "--", "b"}, {{kForce, "--force", {}}}, {"-x", "--", "b"}},
      {{"a", "--", "-h"}, {}, {"a", "-h"}},
      {{"--"}, {}, {}},
      {{}, {}, {}},
  };
  for (const Case& c : cases) {
    const Result<CommandLine> line = ParseCommandLine(kTable, c.args);
    // Must stop the test here, since the lines below read the parsed result.
    ASSERT_TRUE(line) << Joined(c.args) << ": " << line.failure().message;
    // Equal sizes are required before the loop indexes both lists.
    ASSERT_EQ(line->options.size(), c.options.size()) << Joined(c.args);
    for (size_t i = 0; i < c.options.size(); ++i) {
      EXPECT_EQ(line->options[i].id, c.options[i].id) << Joined(c.args);
      EXPECT_EQ(line->options[i].name, c.options[i].name) << Joined(c.args);
      EXPECT_EQ(line->options[i].value, c.options[i].value) << Joined(c.args);
    }
    EXPECT_EQ(line->operands, c.operands) << Joined(c.args);
  }
}

TEST(OptionTable, SaysTheMistakeInTheWords) {
  // In "-hx" the h is known, so the complaint is about x alone. A colon has a meaning of its own
  // in getopt's list of letters, yet "-:" has to be reported like other unknown letters.
  // getopt_long by itself accepts a beginning that fits one name, so "--fro" could pass for --from
  // and "--closing" for --closing-lines; here they must fail. In the last case --nope is reported,
  // not the --from after it that lacks a value.
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--from"}, "--from needs a value"},
      {{"a", "--colors"}, "--colors needs a value: a or b"},
      {{"--force=yes"}, "--force takes no value"},
      {{"--force="}, "--force takes no value"},
      {{"--help=1"}, "--help takes no value"},
      {{"--nope"}, "unknown option '--nope'"},
      {{"--nope=1"}, "unknown option '--nope'"},
      {{"--=x"}, "unknown option '--=x'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-hx"}, "unknown option '-x'"},
      {{"-1"}, "unknown option '-1'"},
      {{"-:"}, "unknown option '-:'"},
      // Only names spelled out, never a beginning of one.
      {{"--fro", "3"}, "unknown option '--fro'"},
      {{"--fro"}, "unknown option '--fro'"},
      {{"--forc=1"}, "unknown option '--forc'"},
      {{"--closing", "x"}, "unknown option '--closing'"},
      {{"--f"}, "unknown option '--f'"},
      // The first mistake is the one said.
      {{"--force", "--nope", "--from"}, "unknown option '--nope'"},
  };
  for (const Case& c : cases) {
    const Result<CommandLine> line = ParseCommandLine(kTable, c.args);
    ASSERT_FALSE(line) << Joined(c.args);
    EXPECT_EQ(line.failure().message, c.error) << Joined(c.args);
    // The kind is checked too, so that a mistake in the words can be told from other failures.
    EXPECT_EQ(line.failure().kind, FailureKind::kCommandLine) << Joined(c.args);
  }
}

TEST(OptionTable, EachParseStartsAfresh) {
  // A mistake in the middle of a cluster of letters leaves getopt's own
  // state half-way through it; the next parse must not carry on there.
  EXPECT_FALSE(ParseCommandLine(kTable, {"-xh"}));
  const Result<CommandLine> line = ParseCommandLine(kTable, {"a"});
  ASSERT_TRUE(line);
  // Had the h left over from "-xh" been read now, a help option would turn up here.
  EXPECT_TRUE(line->options.empty());
  EXPECT_EQ(line->operands, std::vector<std::string>{"a"});
}

TEST(OptionTable, TheUsageListsEachSectionInAlignedColumns) {
  // Help text starts at column 21, counting from 0. "  --colours MODE" takes 16 characters and is
  // padded by 5, but "  --closing-lines FILE" takes 22, so its help goes on the next line,
  // indented by 21. A line break inside a help text gets the same indent. The spelling --colors
  // and the letter -h are accepted by the parser but not listed.
  EXPECT_EQ(UsageText(kTable),
            "usage: example [OPTIONS] FILE\n"
            "\n"
            "Does what it is told.\n"
            "\n"
            "What to do:\n"
            "  --from N           start at N\n"
            "                     (default 0)\n"
            "  --colours MODE     a or b\n"
            "  --closing-lines FILE\n"
            "                     too long to share\n"
            "Then it stops.\n"
            "\n"
            "Other options:\n"
            "  --force            overwrite\n"
            "  --help             show this and exit\n"
            "\n"
            "Exit codes: 0 done.\n");
}
