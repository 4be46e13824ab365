// Which character set a caller gets. A bulletin board's callers come from
// terminal programs made for boards, which show code page 437 (the PC's
// own characters) and say so by calling themselves an ANSI terminal, or
// refuse binary when offered it; everyone else is taken to be a terminal
// of today, which shows UTF-8.

#pragma once

#include <string_view>

enum class CallerCharset { kUtf8, kCodePage437 };

// `terminalType` as the caller told it (empty when it did not);
// `binaryRefused`: the caller said no to binary for what it is sent.
CallerCharset ChooseCallerCharset(std::string_view terminalType, bool binaryRefused);
