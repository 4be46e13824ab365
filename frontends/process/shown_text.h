// Text from outside the program (an argument, a file name, an environment
// variable's value) as the program's messages show it. Such bytes may hold
// anything, a terminal's escape sequences and control characters too,
// which a message on a terminal must never pass on: every program's error
// messages show outside text through this, once.

#pragma once

#include <string>
#include <string_view>

// `text` with each byte that is not printable ASCII written \xHH (in hex)
// and a backslash doubled, so that what is shown is unambiguous and plain.
std::string ShownText(std::string_view text);
