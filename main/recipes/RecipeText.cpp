/*
 * Splits recipe text into lines and tokens and reads the two number forms. Text is walked one code
 * point at a time through decode, which lines, tokens and isValidUTF8 share, so they agree on
 * where a character ends. Lines and tokens are views into the caller's text, which must outlive
 * them. The number readers take a whole token or return nothing; they never accept a valid
 * beginning followed by other characters.
 */
#include "main/recipes/RecipeText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qv {

namespace {

struct Decoded {
    char32_t code;
    std::size_t length;
};

// One code point at `i`; an ill-formed sequence reads as one U+FFFD byte, which is neither a
// line break nor white space, so it stays inside its token.
Decoded decode(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) return {b0, 1};
    std::size_t length = 0;
    char32_t code = 0;
    // The smallest code point that needs this many bytes. Comparing against it later rejects
    // overlong forms: C0 80 decodes to 0, which is below 0x80.
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2, code = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, code = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, code = b0 & 0x07, minimum = 0x10000;
    } else {
        return {0xFFFD, 1};
    }
    // Checked before the continuation bytes are read, so a sequence cut off at the end of the text
    // is not read past its end.
    if (s.size() - i < length) return {0xFFFD, 1};
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
        code = (code << 6) | (b & 0x3F);
    }
    // Failures report length 1, not the length the lead byte announced, so the walk resumes at the
    // very next byte and can't swallow a line break.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0xFFFD, 1};
    return {code, length};
}

bool isLineBreak(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Unicode's White_Space property.
bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Text "a", CR, LF, "b" gives three lines, with "b" numbered 3. Empty text gives a single empty
// line, so the result is never empty.
std::vector<RecipeText::Line> RecipeText::lines(std::string_view text) {
    std::vector<Line> result;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const Decoded d = decode(text, i);
        if (isLineBreak(d.code)) {
            result.push_back({int(result.size()) + 1, text.substr(start, i - start)});
            start = i + d.length;
        }
        i += d.length;
    }
    // Pushed even when nothing follows the last break, so text ending in a line break has an empty
    // final line.
    result.push_back({int(result.size()) + 1, text.substr(start)});
    return result;
}

std::vector<std::string_view> RecipeText::tokens(std::string_view line) {
    // Searching by byte is enough, as "#" can't occur inside a multi-byte UTF-8 character. It cuts
    // even in the middle of a token: "box#red" leaves "box".
    if (const auto hash = line.find('#'); hash != std::string_view::npos)
        line = line.substr(0, hash);
    std::vector<std::string_view> result;
    // npos means that no token is open; otherwise this is where the current one began. A run of
    // white space therefore closes a token once and adds no empty ones.
    std::size_t start = std::string_view::npos;
    std::size_t i = 0;
    while (i < line.size()) {
        const Decoded d = decode(line, i);
        if (isWhiteSpace(d.code)) {
            if (start != std::string_view::npos) result.push_back(line.substr(start, i - start));
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = i;
        }
        i += d.length;
    }
    if (start != std::string_view::npos) result.push_back(line.substr(start));
    return result;
}

std::optional<double> RecipeText::number(std::string_view token) {
    // Checked by hand first so that only plain decimal notation gets through: from_chars would
    // also take "inf", "nan" and a leading "-" but never a "+".
    std::size_t i = 0;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < token.size() && isDigit(token[i])) ++i, ++digits;
    if (i < token.size() && token[i] == '.') {
        ++i;
        while (i < token.size() && isDigit(token[i])) ++i, ++digits;
    }
    // Digits on either side of the point are enough, so "5." and ".5" pass while "." and a lone
    // sign fail. This also guarantees that the token is not empty when front() is called below.
    if (digits == 0) return std::nullopt;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < token.size() && isDigit(token[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    if (i != token.size()) return std::nullopt;

    const std::string_view body = token.front() == '+' ? token.substr(1) : token;
    double value = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too small to represent reads as zero; too large is out of range anyway.
        bool tiny = false;
        const auto e = body.find_first_of("eE");
        // The check above requires digits after the "e", so e + 1 is inside the token. "-1e-400"
        // becomes -0.0, whereas "1e400" is refused.
        if (e != std::string_view::npos) tiny = body[e + 1] == '-';
        if (!tiny) return std::nullopt;
        value = body.front() == '-' ? -0.0 : 0.0;
    } else if (ec != std::errc() || end != body.data() + body.size()) {
        return std::nullopt;
    }
    // The limit itself is allowed: "1e4" passes and "10001" does not.
    if (!std::isfinite(value) || std::abs(value) > operandLimit) return std::nullopt;
    return value;
}

std::optional<std::int64_t> RecipeText::hexInteger(std::string_view token) {
    bool negative = false;
    if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
        negative = token.front() == '-';
        token.remove_prefix(1);
    }
    if (token.empty()) return std::nullopt;
    // Accumulated as a magnitude so that the most negative value still fits.
    std::uint64_t magnitude = 0;
    for (const char c : token) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // Tested before the shift by one hex digit: at or below this bound, magnitude * 16 + 15
        // still fits in 64 bits.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() >> 4)) return std::nullopt;
        magnitude = magnitude * 16 + std::uint64_t(digit);
    }
    constexpr std::uint64_t maxPositive = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        // The negative side reaches one further than the positive. Magnitude 2^63 is returned as
        // min() directly, because it has no positive signed counterpart to negate.
        if (magnitude > maxPositive + 1) return std::nullopt;
        return magnitude == maxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                            : -std::int64_t(magnitude);
    }
    if (magnitude > maxPositive) return std::nullopt;
    return std::int64_t(magnitude);
}

bool RecipeText::isWholeNumber(double value) {
    // Infinity equals its own truncation, so the finiteness test is what rejects it.
    return std::isfinite(value) && std::trunc(value) == value;
}

bool RecipeText::isValidUTF8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const Decoded d = decode(bytes, i);
        // A genuine U+FFFD in the text is three bytes long and passes; a length of 1 is what marks
        // an ill-formed sequence.
        if (d.code == 0xFFFD && d.length == 1 && static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
        i += d.length;
    }
    return true;
}

}  // namespace qv
