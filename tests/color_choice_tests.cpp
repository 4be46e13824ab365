/*
 * Runs tables of terminal identities through three choices that a CellEncoder is built with: the
 * colouring, whether erased cells take the background colour, and whether the palette may go in
 * one sequence. An identity mixes what the terminal answered with environment variables, and those
 * may describe an outer terminal instead. Many rows therefore set one clue against another to fix
 * which of them wins.
 */
#include <gtest/gtest.h>

#include "frontends/cells/color_choice.h"

namespace {

// The answers each terminal gave when asked under Xvfb: XTVERSION, the
// device attributes, and whether it told a palette entry's colour.
constexpr const char* kXtermAttributes = "64;1;2;6;9;15;16;17;18;21;22;28";
constexpr const char* kMltermAttributes = "63;1;2;3;4;6;7;15;18;22;29";

}  // namespace

// Rows that differ in one clue pin the order of precedence. An xterm version alone gives kPalette,
// but beside a tmux or GNU screen clue it belongs to the terminal outside: tmux then gives
// kDirect, and GNU screen goes by its TERM. A truecolor variable does not move kitty off kPalette,
// yet for WezTerm it outranks a TERM that promises only 256 colours.
TEST(ColorChoice, EachTerminalByWhatItAnswersAndItsEnvironment) {
  struct Case {
    const char* name;
    // Members a row leaves out keep their defaults, which stand for no answer or an unset
    // variable. Designated initializers must follow the declaration order in TerminalIdentity, so
    // a clue added to a row has to go in its place.
    TerminalIdentity identity;
    // Empty leaves the choice to the identity. A value wins over whatever is known of the
    // terminal: kPalette is kept in tmux, which by itself gets kDirect.
    std::optional<ColorMode> asked;
    ColorMode chosen;
  } cases[] = {
      {"xterm, by its answer",
       {.version = "XTerm(379)", .deviceAttributes = kXtermAttributes, .paletteAnswered = true},
       {},
       ColorMode::kPalette},
      {"xterm, by its variable", {.xtermVersion = "379"}, {}, ColorMode::kPalette},
      {"kitty",
       {.version = "kitty(0.26.5)",
        .deviceAttributes = "62;",
        .paletteAnswered = true,
        .colorTerm = "truecolor"},
       {},
       ColorMode::kPalette},
      {"foot, whose repaints cost more than 24-bit colours",
       {.version = "foot(1.13.1)", .deviceAttributes = "62;4;22", .paletteAnswered = true},
       {},
       ColorMode::kDirect},
      {"st",
       {.deviceAttributes = "6", .paletteAnswered = true, .term = "st-256color"},
       {},
       ColorMode::kPalette},
      {"rxvt-unicode, whose repaints cost more than 24-bit colours",
       {.deviceAttributes = "1;2", .paletteAnswered = true, .colorTerm = "rxvt-xpm"},
       {},
       ColorMode::kDirect},
      {"mlterm",
       {.deviceAttributes = kMltermAttributes, .paletteAnswered = true, .term = "mlterm"},
       {},
       ColorMode::kPalette},
      {"the Linux console, which answers as st but not for its palette",
       {.deviceAttributes = "6", .term = "linux"},
       {},
       ColorMode::kBasic16},
      {"tmux in xterm",
       {.version = "tmux 3.3a",
        .deviceAttributes = kXtermAttributes,
        .xtermVersion = "379",
        .tmux = "/tmp/tmux-0/default,1,0"},
       {},
       ColorMode::kDirect},
      {"tmux's answer without its variable, over SSH",
       {.version = "tmux 3.3a", .paletteAnswered = true},
       {},
       ColorMode::kDirect},
      {"GNU screen in xterm with TERM=xterm-256color, which it passes the 256 on to",
       {.deviceAttributes = "1;2",
        .xtermVersion = "379",
        .screen = "1234.pts-0",
        .term = "screen.xterm-256color"},
       {},
       ColorMode::kCube256},
      {"GNU screen in Debian's xterm, whose TERM=xterm has 8 colours",
       {.deviceAttributes = "1;2", .xtermVersion = "379", .screen = "1234.pts-0", .term = "screen"},
       {},
       ColorMode::kBasic16},
      {"GNU screen set to screen-256color",
       {.deviceAttributes = "1;2", .screen = "1234.pts-0", .term = "screen-256color"},
       {},
       ColorMode::kCube256},
      {"GNU screen in a terminal that set COLORTERM",
       {.deviceAttributes = "1;2",
        .screen = "1234.pts-0",
        .colorTerm = "truecolor",
        .term = "screen"},
       {},
       ColorMode::kBasic16},
      {"GNU screen over SSH, by its TERM",
       {.deviceAttributes = "1;2", .term = "screen.xterm-256color"},
       {},
       ColorMode::kCube256},
      {"another terminal with 24-bit colour",
       {.version = "WezTerm 2024",
        .deviceAttributes = "65;4;6;18;22",
        .colorTerm = "truecolor",
        .term = "xterm-256color"},
       {},
       ColorMode::kDirect},
      {"COLORTERM=24bit",
       {.deviceAttributes = "62", .colorTerm = "24bit", .term = "xterm"},
       {},
       ColorMode::kDirect},
      {"a 256-colour terminal",
       {.deviceAttributes = "62", .term = "xterm-256color"},
       {},
       ColorMode::kCube256},
      {"an unknown terminal answering as rxvt-unicode but not for its palette",
       {.deviceAttributes = "1;2", .term = "vt220"},
       {},
       ColorMode::kBasic16},
      {"nothing known", {}, {}, ColorMode::kBasic16},
      {"asked for palette in tmux",
       {.version = "tmux 3.3a", .tmux = "x"},
       ColorMode::kPalette,
       ColorMode::kPalette},
      {"asked for direct in xterm",
       {.version = "XTerm(379)"},
       ColorMode::kDirect,
       ColorMode::kDirect},
      {"asked for palette in rxvt-unicode",
       {.deviceAttributes = "1;2", .paletteAnswered = true},
       ColorMode::kPalette,
       ColorMode::kPalette},
      {"asked for 16 in kitty",
       {.version = "kitty(0.26.5)"},
       ColorMode::kBasic16,
       ColorMode::kBasic16},
  };
  // Device attributes alone do not settle a terminal. With a palette answer "6" gives kPalette, as
  // for st, and without one kBasic16, as for the Linux console; "1;2" splits the same way into
  // kDirect for rxvt-unicode and kBasic16 for the vt220 row.
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseColorMode(c.identity, c.asked), c.chosen) << c.name;
  }
}

TEST(ColorChoice, GnuScreenErasesInItsTerminalsDefaultColors) {
  struct Case {
    const char* name;
    // Either clue has to be enough for GNU screen, its own variable or its TERM, because the SSH
    // row has no variable. A version answer of tmux overrules the TERM, so that row expects true
    // although it says "screen".
    TerminalIdentity identity;
    bool erases;
  } cases[] = {
      {"xterm", {.version = "XTerm(379)"}, true},
      {"GNU screen", {.screen = "1234.pts-0", .term = "screen"}, false},
      {"GNU screen over SSH", {.term = "screen.xterm-256color"}, false},
      {"tmux, whose TERM is screen's", {.version = "tmux 3.3a", .term = "screen"}, true},
      {"the Linux console", {.deviceAttributes = "6", .term = "linux"}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErasesInBackground(c.identity), c.erases) << c.name;
  }
}

TEST(ColorChoice, WhichTerminalsTakeThePaletteInOneSequence) {
  struct Case {
    const char* name;
    // The st row carries no version and no TERM, so it must be recognised by its attributes and
    // palette answer together.
    TerminalIdentity identity;
    // False is also the result for a terminal that is not known: one that read only the first
    // entry would go on showing old colours for the rest.
    bool one;
  } cases[] = {
      {"xterm", {.version = "XTerm(379)"}, true},
      {"st, which takes only the first entry",
       {.deviceAttributes = "6", .paletteAnswered = true},
       false},
      {"a terminal not in the table", {.version = "WezTerm 2024"}, false},
      {"tmux", {.version = "tmux 3.3a"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TakesPaletteInOneSequence(c.identity), c.one) << c.name;
  }
}
