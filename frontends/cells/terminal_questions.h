// What the advert asks a terminal before the first picture, over whatever
// link it is (terminal_link.h): what the terminal is, what it decodes, a
// cell's size, and its colours as they were, to set back on leaving.

#pragma once

#include <string>

#include "display/display.h"
#include "frontends/cells/cell_layout.h"
#include "frontends/cells/terminal_link.h"
#include "frontends/keys/terminal_input.h"

// What entering does to the screen (the alternate screen, the cursor
// hidden) and leaving undoes: synchronized output ended (a picture cut
// short), attributes reset, the screen cleared and the cursor home, the
// cursor shown, the normal screen back. The clearing is for a terminal
// without an alternate screen (GNU screen by default, the Linux console,
// many a caller's), where the picture would stay and the closing lines
// begin wherever the last cell left the cursor; elsewhere it clears only
// the alternate screen, which is going, and the normal screen's cursor
// comes back as it was.
inline constexpr char kEnterScreen[] = "\033[?1049h\033[?25l";
inline constexpr char kLeaveScreen[] = "\033[?2026l\033[0m\033[H\033[2J\033[?25h\033[?1049l";

// What the terminal says of itself when asked at the start.
struct TerminalAnswers {
  std::string version;              // XTVERSION's text, such as "XTerm(379)"; empty if none
  bool synchronizedOutput = false;  // mode 2026 is known to it
  bool encodingAnswered = false;    // asked whether it decodes UTF-8, it said where the cursor went
  bool decodesUtf8 = false;         // ... in the second column: it took a two-byte character as one
  bool encodingAsked = false;  // the question was asked (its answer is the first cursor report)
  // Asked where the cursor went after an upper half block (U+2580, of
  // ambiguous width in East Asian Width), it said so ...
  bool halfBlockAnswered = false;
  bool halfBlockWide = false;  // ... in the third column: it draws the half block two cells wide
  bool answered = false;       // it answered at all (its device attributes)
  // For the choice of colours and of the picture's shape; filled where the
  // terminal answers.
  std::string deviceAttributes;  // the primary device attributes' parameters, "64;1;2;6;22"
  bool paletteAnswered = false;  // it told the colour of a palette entry (OSC 4 query)
  int cellWidth = 0;             // a cell's size in pixels; 0 when unknown
  int cellHeight = 0;
};

// What one answer says, taken into `answers`: every number in it read
// within what it can mean (a cell's size within kLargestCellPixels), as
// anything may come down the line.
void TakeAnswer(const TerminalReply& reply, TerminalAnswers& answers);

// Asks the terminal what it is (XTVERSION, mode 2026, device attributes)
// and, with `askEncoding`, whether it decodes UTF-8, and with
// `askHalfBlockWidth` how wide it draws the half block in UTF-8; waits
// for the answers at most `timeoutMs`. What is read goes through `input`,
// which goes on taking the answers that come later; keys typed meanwhile
// are appended to `keys`. Called once, after entering, before the run.
TerminalAnswers AskTerminal(TerminalLink& link, TerminalInput& input, int timeoutMs,
                            bool askEncoding, std::string& keys, bool askHalfBlockWidth = true);

// The terminal's colours as they were, to set back once its palette has
// been redefined.
struct PaletteBack {
  std::string bytes;  // what sets each entry and default colour back
  // Every answer came in time (the device attributes, asked after the
  // entries, answered): where they did not, the line or the terminal is
  // too slow to take the palette's pictures and give it back within a
  // key's patience (a whole palette is kilobytes, at a modem's rate
  // seconds), and the pictures are better told in colours that need no
  // setting back.
  bool whole = false;
};

// The pictures may redefine the terminal's palette: asks for every
// entry's colour and the default foreground and background, the questions
// no more than a kilobyte ahead of the answers (a slow line is not left
// seconds of them to carry), waiting at most `timeoutMs`, answers and
// keys through `input` as AskTerminal does.
// An entry the terminal did not tell is reset to its default (OSC 104), a
// default colour it did not tell is left as it is. The caller tells the
// link the bytes (PaletteWillChange) if it redefines the palette; with
// `oneSequence` they set the entries in one OSC 4, for a terminal that
// takes many so (TakesPaletteInOneSequence).
PaletteBack AskPalette(TerminalLink& link, TerminalInput& input, int timeoutMs, std::string& keys,
                       bool oneSequence = false);

// The longest palette-back bytes AskPalette makes: every entry and the
// two default colours as long as a terminal may name a colour, and the
// resets.
inline constexpr size_t kLongestPaletteEntry = 64;
inline constexpr size_t kLongestPaletteBack = (kPaletteEntries + 2) * kLongestPaletteEntry + 2048;
