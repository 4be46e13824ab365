/*
 * Wraps getenv's result in a view, not a copy, so a later setenv can invalidate it.
 */
#include "frontends/process/environment.h"

#include <cstdlib>

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}
