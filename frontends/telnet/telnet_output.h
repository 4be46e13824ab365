// The caller's bytes as they go over the connection: IAC doubled, so that
// no byte of the picture is read as a command; and, outside binary mode,
// a carriage return not followed by a line feed sent as CR NUL, as the
// network virtual terminal of RFC 854 requires.

#pragma once

#include <string>
#include <string_view>

// Appends `data` to `out`. Stateless: a CR at the end of `data` becomes
// CR NUL even when the next call begins with LF, which shows the same.
void AppendTelnetData(std::string_view data, bool binary, std::string& out);
