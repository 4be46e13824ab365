// The built-in 8 x 16 code-page 437 character set, in GlyphTable layout.
// Made at build time from the console font of Debian's console-data
// package (default8x16.psf, GPL-2.0); glyph 0 is empty.

#pragma once

#include "display/display.h"

extern const GlyphTable kBuiltinFont8x16;
