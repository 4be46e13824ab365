#include <gtest/gtest.h>

#include "frontends/main/command_line.h"
#include "frontends/terminal/color_choice.h"

TEST(AdvertCommandLine, WhereTheAdvertShows) {
  struct Case {
    const char* name;
    std::optional<FrontEnd> forced;
    bool display, terminal;
    FrontEnd chosen;
  } cases[] = {
      {"a desktop", {}, true, true, FrontEnd::kWindow},
      {"a desktop, started from a menu", {}, true, false, FrontEnd::kWindow},
      {"over SSH", {}, false, true, FrontEnd::kTerminal},
      {"neither", {}, false, false, FrontEnd::kNone},
      {"--terminal on a desktop", FrontEnd::kTerminal, true, true, FrontEnd::kTerminal},
      {"--window over SSH", FrontEnd::kWindow, false, true, FrontEnd::kWindow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseFrontEnd(c.forced, c.display, c.terminal), c.chosen) << c.name;
  }
}

TEST(AdvertCommandLine, OptionsAndTheirMistakes) {
  std::string error;
  auto o = ParseAdvertOptions({"--terminal", "--colours", "direct"}, error);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->forced, FrontEnd::kTerminal);
  EXPECT_EQ(o->colors, ColorMode::kDirect);
  EXPECT_TRUE(ParseAdvertOptions({"--help"}, error)->help);
  EXPECT_TRUE(ParseAdvertOptions({"--version"}, error)->version);
  EXPECT_TRUE(ParseAdvertOptions({}, error));
  // Each option with a value in both forms.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--colours=palette"},
                                               {"--colors", "palette"},
                                               {"--colors=palette"}}) {
    const auto withValue = ParseAdvertOptions(args, error);
    ASSERT_TRUE(withValue) << args[0] << ": " << error;
    EXPECT_EQ(withValue->colors, ColorMode::kPalette) << args[0];
  }
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } mistakes[] = {
      {{"--window", "--terminal"}, "give one"},
      {{"--colours"}, "needs a value"},
      {{"--colours="}, "palette or direct"},
      {{"--colours=sepia"}, "palette or direct"},
      {{"--terminal=yes"}, "takes no value"},
      {{"--fast=1"}, "unknown argument"},
      {{"--colours", "sepia"}, "palette or direct"},
      {{"--window", "--colours", "palette"}, "for the terminal"},
      {{"--fast"}, "unknown argument"},
      {{"now"}, "unknown argument"},
  };
  for (const Case& c : mistakes) {
    error.clear();
    EXPECT_FALSE(ParseAdvertOptions(c.args, error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(ColorChoice, PaletteModeOnlyWhereTheTerminalRepaints) {
  struct Case {
    const char* name;
    TerminalIdentity identity;
    std::optional<ColorMode> asked;
    ColorMode chosen;
  } cases[] = {
      {"xterm, by its answer", {"XTerm(379)", "", "", ""}, {}, ColorMode::kPalette},
      {"xterm, by its variable", {"", "379", "", ""}, {}, ColorMode::kPalette},
      {"tmux in xterm",
       {"tmux 3.3a", "379", "/tmp/tmux-0/default,1,0", ""},
       {},
       ColorMode::kDirect},
      {"screen in xterm", {"", "379", "", "1234.pts-0"}, {}, ColorMode::kDirect},
      {"another terminal", {"WezTerm 2024", "", "", ""}, {}, ColorMode::kDirect},
      {"nothing known", {"", "", "", ""}, {}, ColorMode::kDirect},
      {"asked for palette", {"", "", "x", ""}, ColorMode::kPalette, ColorMode::kPalette},
      {"asked for direct in xterm",
       {"XTerm(379)", "", "", ""},
       ColorMode::kDirect,
       ColorMode::kDirect},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseColorMode(c.identity, c.asked), c.chosen) << c.name;
  }
}
