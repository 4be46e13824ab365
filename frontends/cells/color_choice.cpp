#include "frontends/cells/color_choice.h"

namespace {

// A terminal that repaints from its palette, as it answers: by the start
// of its XTVERSION text, or, where it gives none, by its device attributes
// exactly and an answer to the palette query (which the Linux console,
// answering "6" as st does, never gives).
//
// Palette mode is the default where it costs the user least, the
// terminal's CPU and its display's together for each picture shown, and
// the bytes (bench/measure-terminal, at 160 x 60 and 80 x 25). Where
// 24-bit colours cost less CPU a picture at both sizes, they are the
// default, palette mode to be asked for: rxvt-unicode repaints from its
// palette so slowly (at 80 x 25, 125 % of a core against 4 %), and foot
// (at 80 x 25, 0.5 % of a core a picture against 0.09 %).
struct Repainter {
  const char* name;
  const char* versionStart;      // nullptr: it has no XTVERSION
  const char* deviceAttributes;  // with no XTVERSION
  bool oneSequence;              // takes many entries in one OSC 4
  bool paletteByDefault;
};

constexpr Repainter kRepainters[] = {
    {"xterm", "XTerm(", nullptr, true, true},                       // XTerm(379)
    {"kitty", "kitty(", nullptr, true, true},                       // kitty(0.26.5)
    {"foot", "foot(", nullptr, true, false},                        // foot(1.13.1)
    {"st", nullptr, "6", false, true},                              // 0.9
    {"rxvt-unicode", nullptr, "1;2", true, false},                  // 9.30
    {"mlterm", nullptr, "63;1;2;3;4;6;7;15;18;22;29", true, true},  // 3.9.0
};

bool InTmux(const TerminalIdentity& identity) {
  return !identity.tmux.empty() || identity.version.starts_with("tmux ");
}

bool InScreen(const TerminalIdentity& identity) {
  return !InTmux(identity) && (!identity.screen.empty() || identity.term.starts_with("screen"));
}

const Repainter* Find(const TerminalIdentity& identity) {
  if (InTmux(identity) || !identity.screen.empty()) {
    return nullptr;
  }
  for (const Repainter& r : kRepainters) {
    if (r.versionStart != nullptr ? identity.version.starts_with(r.versionStart)
                                  : identity.version.empty() && identity.paletteAnswered &&
                                        identity.deviceAttributes == r.deviceAttributes) {
      return &r;
    }
  }
  // xterm with its XTVERSION answer turned off still says what it is.
  return identity.version.empty() && !identity.xtermVersion.empty() ? &kRepainters[0] : nullptr;
}

}  // namespace

const char* RepaintingTerminal(const TerminalIdentity& identity) {
  const Repainter* r = Find(identity);
  return r != nullptr ? r->name : nullptr;
}

bool TakesPaletteInOneSequence(const TerminalIdentity& identity) {
  const Repainter* r = Find(identity);
  return r != nullptr && r->oneSequence;
}

bool ErasesInBackground(const TerminalIdentity& identity) {
  return !InScreen(identity);
}

ColorMode ChooseColorMode(const TerminalIdentity& identity, std::optional<ColorMode> asked) {
  if (asked) {
    return *asked;
  }
  if (const Repainter* r = Find(identity)) {
    return r->paletteByDefault ? ColorMode::kPalette : ColorMode::kDirect;
  }
  // tmux takes 24-bit colours and passes on what its own terminal shows.
  if (InTmux(identity)) {
    return ColorMode::kDirect;
  }
  // GNU screen has no 24-bit colour, whatever COLORTERM its terminal set,
  // and passes the 256 on only where its terminal's TERM has them; it then
  // says so in its own (screen.xterm-256color). Elsewhere (TERM=xterm, as
  // Debian's xterm sets it) it writes them as its nearest of 16 anyway.
  const bool says256 = identity.term.find("256col") != std::string_view::npos;
  if (InScreen(identity)) {
    return says256 ? ColorMode::kCube256 : ColorMode::kBasic16;
  }
  if (identity.colorTerm == "truecolor" || identity.colorTerm == "24bit") {
    return ColorMode::kDirect;
  }
  return says256 ? ColorMode::kCube256 : ColorMode::kBasic16;
}
