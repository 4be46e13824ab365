// The process's standard output, written the way DOS's handle write is:
// the bytes as they are, no translation. Errors (a closed pipe, a full
// disk) are not reported: the advert has nothing to do about them.

#pragma once

#include <cstddef>
#include <cstdint>

void WriteToProcessStandardOutput(const uint8_t* bytes, size_t count);
