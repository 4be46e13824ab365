// --texts FILE, as every program that shows the advert takes it: its line
// in the program's option table, and what giving it does. Called by each
// program's main before anything is shown, so that bad texts are refused
// before the first picture.

#pragma once

#include <string>

#include "frontends/process/option_table.h"
#include "frontends/process/result.h"

// The option's entry in a program's table, under the program's own id.
constexpr Option TextsOption(int id) {
  return Option{id, "texts", "FILE",
                "the advert's words from FILE, a texts file in TOML\n"
                "(advert --print-texts writes the built-in ones so)"};
}

// Reads FILE and has the advert show its words; with the reason and
// nothing changed when FILE is not a good texts file.
Outcome UseTexts(const std::string& path);
