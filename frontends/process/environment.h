// The process's environment, as every host program reads it.

#pragma once

#include <string_view>

// The variable's value; empty when it is not set (or set to nothing, which
// every setting here treats alike).
std::string_view Environment(const char* name);
