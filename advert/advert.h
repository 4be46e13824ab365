// The advert from start to exit.

#pragma once

// The whole run: start-up, scrolling until a key, wind-down. The process's
// exit code is 0 afterwards.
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
