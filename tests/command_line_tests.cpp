/*
 * Checks the two steps from a command line to a front end: arguments become options or a failure,
 * and a forced front end, if there is one, is combined with whether a display and a terminal are
 * present. Mistakes come back as values, so their kind and wording can be compared.
 */
#include <gtest/gtest.h>

#include "frontends/main/command_line.h"

TEST(AdvertCommandLine, WhereTheAdvertShows) {
  struct Case {
    const char* name;
    // A forced front end wins over what is present: --window over SSH gives kWindow without a
    // display. When empty, a display comes first, then a terminal, and kNone remains when there is
    // neither.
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
  const Result<AdvertOptions> o = ParseAdvertOptions({"--terminal", "--colours", "direct"});
  // Asserted, not just expected, because the lines below read the options through the result,
  // which must hold them.
  ASSERT_TRUE(o);
  EXPECT_EQ(o->forced, FrontEnd::kTerminal);
  EXPECT_EQ(o->colors, ColorMode::kDirect);
  struct Named {
    const char* name;
    ColorMode mode;
  } modes[] = {{"palette", ColorMode::kPalette},
               {"direct", ColorMode::kDirect},
               {"256", ColorMode::kCube256},
               {"16", ColorMode::kBasic16}};
  for (const Named& m : modes) {
    EXPECT_EQ(ParseAdvertOptions({"--colours", m.name})->colors, m.mode) << m.name;
  }
  EXPECT_TRUE(ParseAdvertOptions({"--telnet", "--proxy-protocol"})->proxyProtocol);
  EXPECT_FALSE(ParseAdvertOptions({"--telnet"})->proxyProtocol);
  EXPECT_TRUE(ParseAdvertOptions({"--help"})->help);
  EXPECT_TRUE(ParseAdvertOptions({"-h"})->help);
  EXPECT_TRUE(ParseAdvertOptions({"--version"})->version);
  EXPECT_TRUE(ParseAdvertOptions({}));
  // Each option with a value in both forms.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--colours=palette"},
                                               {"--colors", "palette"},
                                               {"--colors=palette"}}) {
    const Result<AdvertOptions> withValue = ParseAdvertOptions(args);
    // The text after << is evaluated only if the assertion fails, so failure() is not called on a
    // success.
    ASSERT_TRUE(withValue) << args[0] << ": " << withValue.failure().message;
    EXPECT_EQ(withValue->colors, ColorMode::kPalette) << args[0];
  }
  struct Case {
    std::vector<std::string> args;
    // A part of the message that must appear. The rows separate mistakes that look alike:
    // "--colours=" has a wrong value while a bare "--colours" has none, "--fast=1" is reported
    // without its value, "--win" is not taken as short for "--window", and after "--" even
    // "--window" is a plain argument.
    const char* says;
  } mistakes[] = {
      {{"--window", "--terminal"}, "give one"},
      {{"--colours"}, "needs a value"},
      {{"--colours="}, "palette, direct, 256 or 16"},
      {{"--colours=sepia"}, "palette, direct, 256 or 16"},
      {{"--terminal=yes"}, "takes no value"},
      {{"--fast=1"}, "unknown option '--fast'"},
      {{"--colours", "sepia"}, "palette, direct, 256 or 16"},
      {{"--colours", "8"}, "palette, direct, 256 or 16"},
      {{"--window", "--colours", "palette"}, "for the terminal"},
      {{"--fast"}, "unknown option '--fast'"},
      {{"--win"}, "unknown option '--win'"},
      {{"--proxy-protocol"}, "is for --telnet"},
      {{"--terminal", "--proxy-protocol"}, "is for --telnet"},
      {{"--telnet", "--proxy-protocol=yes"}, "takes no value"},
      {{"now"}, "unknown argument 'now'"},
      {{"--", "--window"}, "unknown argument '--window'"},
      {{"--colours"}, "--colours needs a value: palette, direct, 256 or 16"},
  };
  for (const Case& c : mistakes) {
    const Result<AdvertOptions> o = ParseAdvertOptions(c.args);
    // A line wrongly accepted stops the test here, before failure() is read from a result that has
    // none.
    ASSERT_FALSE(o) << c.says;
    EXPECT_NE(o.failure().message.find(c.says), std::string::npos) << o.failure().message;
    EXPECT_EQ(o.failure().kind, FailureKind::kCommandLine) << c.says;
  }
}
