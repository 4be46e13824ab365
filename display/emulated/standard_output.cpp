#include "display/emulated/standard_output.h"

#include <unistd.h>

#include <cerrno>

void WriteToProcessStandardOutput(const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t written = write(STDOUT_FILENO, bytes, count);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;
    }
    bytes += written;
    count -= static_cast<size_t>(written);
  }
}
