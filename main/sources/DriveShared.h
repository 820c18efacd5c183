#pragma once

// What the two roads of the Drive import share: the file-name test and the bearer header.
#include <cctype>
#include <string>
#include <string_view>

#include "main/sources/GoogleDriveImport.h"
#include "platform/http/Http.h"

namespace qv::GoogleDriveImport::detail {

inline std::string asciiLowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Whether the text after the last "." of the last path component, lower-cased, is an allowed
// extension (a name without a "." has none).
inline bool hasAllowedExtension(std::string_view name) {
    const std::string_view last = name.substr(name.rfind('/') + 1);
    const auto dot = last.rfind('.');
    return dot != std::string_view::npos &&
           allowedExtensions().contains(asciiLowered(last.substr(dot + 1)));
}

inline http::Header bearerHeader(const std::string& token) {
    return {"Authorization", "Bearer " + token};
}

}  // namespace qv::GoogleDriveImport::detail
