// The page of one file with a board's words in it, as advert-make writes
// it: the page the web build makes of the whole site's advert page
// (one-file.html: its scripts and program in it, a place for words) with
// the words in that place, and in its title, its heading and the lines it
// shows where it cannot run. Outside words are data there, never markup
// or script.

#pragma once

#include <string>
#include <string_view>

#include "advert/messages.h"
#include "frontends/process/result.h"

// `page` is one-file.html as built. Fails (a world failure) where it has
// no place, or more than one, for any of these.
Result<std::string> OneFilePage(std::string_view page, const AdvertTexts& texts);

// The texts as the page reads them: JSON with the keys of a texts file,
// with nothing in it that could end the script element it stands in.
std::string TextsJson(const AdvertTexts& texts);
