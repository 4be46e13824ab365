// What every host program does first: make sure descriptors 0, 1 and 2 are
// open. A program started with one of them closed would otherwise hand
// that number to the first file or connection it opens, and then write its
// output, or read its input, there.

#pragma once

// Opens /dev/null onto each of descriptors 0 to 2 that is closed. Called
// first thing in main, before anything opens a file. False if one of them
// could not be opened, which leaves the program nothing sound to do.
bool OpenClosedStandardDescriptors();
