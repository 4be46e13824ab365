// The process's standard output as DOS's handle 1. To a file or a pipe the
// bytes go exactly as they are: stored files and callers rely on them. To
// a terminal that does not use code page 437 itself, bytes above 7Fh go as
// the characters they are on the PC's screen, in the locale's encoding
// (LC_ALL, LC_CTYPE, LANG), so that a person sees what the PC would have
// shown. Errors (a closed pipe, a full disk) are only returned: the advert
// has nothing to do about them, and a host program may say them.

#pragma once

#include <locale.h>

#include <cstddef>
#include <cstdint>
#include <string>

// False, with errno set, when not all of it could be written.
bool WriteToProcessStandardOutput(const uint8_t* bytes, size_t count);

// Writes all of bytes[0..count) to `fd`, going on after a signal that
// left the write unfinished; stops at the first error, and then returns
// false with errno set. Async-signal-safe: the one write loop of every
// host program, its signal handlers included.
bool WriteAll(int fd, const uint8_t* bytes, size_t count);

// False under the C and POSIX locales, and a locale the system lacks: they
// say nothing of what the terminal decodes, and characters outside ASCII
// would go as '?'. The terminal front end then asks the terminal.
bool LocaleNamesAnEncoding();

// True where the user's locale encodes characters as UTF-8.
bool LocaleIsUtf8();

// The terminal, asked, decodes UTF-8: to it, the closing lines go so,
// whatever the locale. Called before the closing lines, if at all.
void TerminalDecodesUtf8();

// The bytes as a terminal using `locale`'s encoding must be sent them:
// each byte above 7Fh as its code page 437 character, or '?' where the
// encoding has no such character; under a code page 437 locale, unchanged.
std::string CodePage437ForTerminal(const uint8_t* bytes, size_t count, locale_t locale);
