// The advert from start to exit.

#pragma once

// The whole run: start-up, scrolling until a key, wind-down. It returns
// once the closing lines are written and sets no exit code: each machine's
// entry point ends the program with 0.
void RunAdvert();

// The run's three phases, in the order RunAdvert calls them. Tools that
// stop the advert part way call them on their own.

// Builds the messages, switches to mode 13h, sets up the bands' bounce and
// the character set, and shows the backdrop faded in. Looks at no key.
void StartAdvert();

// Column steps, one per retrace, until a key is waiting at the end of one.
void ScrollUntilKey();

// Takes the key, fades out, returns to text mode, writes the closing lines.
void WindDownAdvert();
