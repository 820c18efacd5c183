/*
 * Turns a coding error into text: the constructor joins the rendered path and the description
 * once, so what() can hand out a stored string.
 */
#include "platform/json/Error.h"

#include <utility>

namespace qv::json {

std::string pathText(const CodingPath& path) {
    std::string text;
    for (const auto& element : path) {
        if (element.index) {
            text += '[';
            text += std::to_string(*element.index);
            text += ']';
        } else {
            // The dot goes only before a key that follows something, so key a, index 1, key b
            // gives a[1].b.
            if (!text.empty()) text += '.';
            text += element.key;
        }
    }
    return text;
}

Error::Error(Kind kind, CodingPath path, std::string description)
    : kind_(kind), path_(std::move(path)), description_(std::move(description)) {
    // Reads the member path_, because the parameter path has already been moved from.
    const std::string where = pathText(path_);
    what_ = where.empty() ? description_ : where + ": " + description_;
}

std::string_view Error::userDescription() const {
    switch (kind_) {
        case Kind::keyNotFound:
        case Kind::valueNotFound:
            return "The data couldn\u2019t be read because it is missing.";
        case Kind::typeMismatch:
        case Kind::dataCorrupted:
            return "The data couldn\u2019t be read because it isn\u2019t in the correct format.";
        case Kind::invalidValue:
            return "The data couldn\u2019t be written because it isn\u2019t in the correct format.";
    }
    return {};
}

}  // namespace qv::json
