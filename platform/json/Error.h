#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::json {

// One step of a coding path: an object key or an array index.
struct PathElement {
    std::string key;
    std::optional<std::size_t> index;

    static PathElement member(std::string_view key) { return {std::string(key), std::nullopt}; }
    static PathElement element(std::size_t index) { return {std::string(), index}; }
    friend bool operator==(const PathElement&, const PathElement&) = default;
};

using CodingPath = std::vector<PathElement>;

// "choice.crop._0[1][0]"; the empty path is "".
std::string pathText(const CodingPath& path);

// The one error of the coding layer. Callers that only need "could not be read" catch this
// type; the kind, path and description say what went wrong and where.
class Error : public std::exception {
public:
    enum class Kind {
        keyNotFound,    // a required key is missing (the key is the last path element)
        valueNotFound,  // null, or an array too short, where a value is required
        typeMismatch,   // the wrong JSON kind, or a payload enum without exactly one case key
        dataCorrupted,  // not JSON, too deep, a number that does not fit, bad base64, unknown raw
                        // value, or a record that is invalid as a whole
        invalidValue,   // encoding only: a value JSON cannot hold (NaN, an infinity, bad UTF-8)
    };

    Error(Kind kind, CodingPath path, std::string description);

    Kind kind() const { return kind_; }
    const CodingPath& path() const { return path_; }
    // The developer's description ("Invalid number of keys found, expected one.").
    const std::string& description() const { return description_; }
    // The sentence an alert shows.
    std::string_view userDescription() const;
    // "<path>: <description>"
    const char* what() const noexcept override { return what_.c_str(); }

private:
    Kind kind_;
    CodingPath path_;
    std::string description_;
    std::string what_;
};

// The description of a payload enumeration object that has not exactly one case key.
inline constexpr std::string_view invalidNumberOfKeys =
    "Invalid number of keys found, expected one.";

}  // namespace qv::json
