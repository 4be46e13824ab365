// Which character set a caller gets. A bulletin board's callers come from
// terminal programs made for boards, which show code page 437 (the PC's
// own characters) and say so by calling themselves an ANSI terminal;
// otherwise the terminal's own answer decides: where a two-byte character
// in UTF-8 left the cursor. Only where it gave none is a refusal of binary
// taken for a board's terminal program; everyone else is taken to be a
// terminal of today, which shows UTF-8.
//
// A refusal of binary says only that the client is in the network virtual
// terminal's mode, not what its terminal shows: telnet clients (busybox's
// among them) pass every byte above 7Fh through to the terminal as it
// came, so UTF-8 goes as it is. What the mode changes is done as it is
// sent (telnet_output.h): a lone CR as CR NUL, which the client drops
// again, and IAC doubled, which UTF-8 never holds.

#pragma once

#include <string_view>

enum class CallerCharset { kUtf8, kCodePage437 };

// What the caller's terminal said when asked whether it decodes UTF-8.
enum class Utf8Answer { kNone, kDecodes, kRefuses };

// `terminalType` as the caller told it (empty when it did not);
// `binaryRefused`: the caller said no to binary for what it is sent.
CallerCharset ChooseCallerCharset(std::string_view terminalType, bool binaryRefused,
                                  Utf8Answer answer);
