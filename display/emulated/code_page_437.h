// The PC's character set, code page 437, as Unicode: what each byte above
// 7Fh shows as on the PC's text screen. The one table for every place the
// host has to show the advert's text in its own encoding.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Bytes below 80h are ASCII and come back as they are, control codes
// included: on the way to a terminal CR and LF must stay CR and LF.
char32_t CodePage437ToUnicode(uint8_t byte);

// The bytes as UTF-8, for a host that takes Unicode text (a web page).
std::string CodePage437ToUtf8(const uint8_t* bytes, size_t count);
