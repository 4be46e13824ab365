// ADVERT.COM with other texts: the built program's bytes, its texts block
// (found by its mark) filled in. The same bytes wherever it is made, by
// advert-make or in the page.

#pragma once

#include <string>
#include <string_view>

#include "advert/messages.h"
#include "frontends/process/result.h"

// `program` is a built ADVERT.COM; the result is the same program with
// `texts` in its block. Fails (a world failure) where the program holds
// no block, or more than one.
Result<std::string> WithTexts(std::string_view program, const AdvertTexts& texts);
