#pragma once

#include <QString>
#include <string_view>

namespace qv::look {

// The text of the system's UTF-8 strings as Qt's (an invalid sequence becomes U+FFFD).
inline QString qstring(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

}  // namespace qv::look
