// A texts file: a board's own words for the advert, in TOML.
//
//   upper = ["...", "..."]   # or one string; the pieces are joined in order
//   lower = "..."
//   closing = ["first line", "second line"]
//
// Read by every program that takes --texts, and written by
// `advert --print-texts`.

#pragma once

#include <string>

#include "advert/messages.h"
#include "frontends/process/result.h"
#include "frontends/texts/texts.h"

// The file's texts, checked, as the advert holds them; or one line saying
// what is wrong and where ("FILE:LINE:COLUMN: ..."), a usage failure, or
// a world failure where the file cannot be read.
Result<AdvertTexts> ReadTextsFile(const std::string& path);

// The same, from text already read; `name` stands for the file in messages.
Result<AdvertTexts> ParseTexts(const std::string& source, const std::string& name);

// The texts as a texts file, with a comment on each key.
std::string PrintTexts(const BoardTexts& texts);
