// The two ways the terminal's picture is coloured (cell_picture.h): the
// VGA's palette indices, the terminal's palette redefined as the DAC's
// changes, or 24-bit colours. Its own header, so that the command line can
// name them without the encoder.

#pragma once

enum class ColorMode { kPalette, kDirect };
