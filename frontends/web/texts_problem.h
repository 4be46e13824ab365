// A problem with a board's words, in the words the command line uses for
// it (without the file's line and column, which the page has none of):
// the page and its maker refuse what the programs refuse, as they say it.

#pragma once

#include <string>

#include "frontends/texts/texts.h"

std::string SayProblem(const TextsProblem& problem);
