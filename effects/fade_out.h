// The fade to black before the program leaves the graphics mode.

#pragma once

// Lowers every component of all 256 entries by one level per retrace, 64
// times, from whatever the palette holds. Touches no pixel. Called by the
// run once, after the key has been taken.
void FadeOut();
