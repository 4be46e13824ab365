// The PC's character set, code page 437, as Unicode: what each byte above
// 7Fh shows as on the PC's text screen. The one table for every place the
// host has to show the advert's text in its own encoding.

#pragma once

#include <cstdint>

// Bytes below 80h are ASCII and come back as they are, control codes
// included: on the way to a terminal CR and LF must stay CR and LF.
char32_t CodePage437ToUnicode(uint8_t byte);
