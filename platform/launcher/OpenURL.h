#pragma once

#include <string>

namespace qv::launcher {

// Hands a web address to the user's default browser (xdg-open, the address its only argument).
// Whether a browser came up is not known; false only when xdg-open could not be started or the
// text is no http(s) address.
bool openURL(const std::string& url);

}  // namespace qv::launcher
