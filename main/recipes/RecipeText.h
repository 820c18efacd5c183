#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The lexical rules of recipe text: lines, comments, tokens and the two number forms.
class RecipeText {
public:
    struct Line {
        int number;             // 1-based
        std::string_view text;  // exactly as written, comment and spacing included
    };

    // Cuts at every line break character (U+000A...U+000D, U+0085, U+2028, U+2029); each one
    // ends a line, so CR LF ends two. The last line is whatever follows the last break.
    static std::vector<Line> lines(std::string_view text);

    // The tokens of one line: the text before the first "#", split at runs of Unicode
    // White_Space. No empty tokens.
    static std::vector<std::string_view> tokens(std::string_view line);

    // A decimal token with optional sign, fraction and exponent, read completely; nothing when
    // it is not one, or when the value is not finite or above 10000 in magnitude.
    static std::optional<double> number(std::string_view token);

    // A hexadecimal integer: digits in either case after an optional sign, no "0x", within the
    // signed 64-bit range.
    static std::optional<std::int64_t> hexInteger(std::string_view token);

    static bool isWholeNumber(double value);

    // Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
    // U+10FFFF).
    static bool isValidUTF8(std::string_view bytes);

    static constexpr double operandLimit = 10000;
};

}  // namespace qv
