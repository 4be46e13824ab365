// The web page of one file (one-file.html, as the web build makes it),
// carried inside advert-make, which fills in a board's words; empty where
// advert-make was built without the page. Generated at build time.

#pragma once

#include <string_view>

std::string_view BuiltAdvertPage();
