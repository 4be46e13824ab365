// The built ADVERT.COM, carried inside the host programs that make copies
// of it with other texts (advert-make). Generated at build time.

#pragma once

#include <string_view>

std::string_view BuiltAdvertCom();
