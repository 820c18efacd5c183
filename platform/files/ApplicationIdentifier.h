#pragma once

#include <string_view>

namespace qv::files {

// The application's reverse-domain identifier: its desktop entry, MIME package, login item, the
// keyring service, the share transfers root and the single-instance socket are named by it.
inline constexpr std::string_view applicationIdentifier = "org.quorvel.Quorvel";

}  // namespace qv::files
