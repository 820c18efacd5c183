#pragma once

#include <string>

namespace qv::launcher {

// Hands a web address to the user's default browser (xdg-open, the address its only argument),
// waiting up to two seconds for xdg-open to end. False when the text is no http(s) address,
// xdg-open could not be started or it failed in that time (no browser is set up); true when it
// succeeded or still runs (a browser it started may keep it).
bool openURL(const std::string& url);

}  // namespace qv::launcher
