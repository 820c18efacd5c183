/*
 * Reads JSON text into a DOM and writes a DOM back as text. parse() drives nlohmann's SAX parser,
 * whose callbacks go to Builder; Builder attaches each value to the innermost open container and
 * stops the parse by returning false. The reason it stored then goes into the Error that parse()
 * throws. Both write() overloads share writeValue(), which recurses through the value and hands
 * strings to writeString() and finite doubles to numberText(). doubleText() stands apart from this
 * path and also accepts non-finite values.
 */
#include "platform/json/Value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/json/Error.h"

namespace qv::json {

namespace {

constexpr std::string_view notJson = "The given data was not valid JSON.";

// The exact value of a JSON number literal when it is an integer that fits Int64. "-0.0" stays a
// double so that a double field reads it back as negative zero.
std::optional<std::int64_t> exactInteger(std::string_view s) {
    std::size_t i = 0;
    const bool negative = i < s.size() && s[i] == '-';
    if (negative) ++i;
    std::string_view digits;  // integer and fraction digits, joined below
    std::string joined;
    const std::size_t intStart = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    // Integer and fraction digits are joined, and scale counts the power of ten still owed. 1.50e2
    // gives 150 with scale -2 + 2 = 0; stripping the last zero leaves 15 with scale 1, which the
    // loops at the end rebuild as 150.
    joined.append(s.substr(intStart, i - intStart));
    std::int64_t scale = 0;
    if (i < s.size() && s[i] == '.') {
        ++i;
        const std::size_t fracStart = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        joined.append(s.substr(fracStart, i - fracStart));
        scale -= static_cast<std::int64_t>(i - fracStart);
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
        std::int64_t exp = 0;
        // exp stops growing once it reaches a billion, so a very long exponent cannot overflow it;
        // the remaining digits are still consumed.
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
            if (exp < 1'000'000'000) exp = exp * 10 + (s[i] - '0');
        scale += expNegative ? -exp : exp;
    }
    digits = joined;
    while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
    // Moving trailing zeros into scale turns 2.0 (digits 20, scale -1) into 2 with scale 0, so it
    // is not taken for a fraction below.
    while (!digits.empty() && digits.back() == '0') {
        digits.remove_suffix(1);
        ++scale;
    }
    // Only zeros were found, so the exponent no longer matters. This must come before the scale
    // test, because 0.0 still has scale -1 here and would be refused.
    if (digits.empty()) {
        if (negative) return std::nullopt;
        return 0;
    }
    // A negative scale means a real fraction, as in 12.5 (digits 125, scale -1). Int64 has at most
    // 19 digits, so the length test also keeps the zero-padding loop short for a literal such as
    // 1e300.
    if (scale < 0 || static_cast<std::int64_t>(digits.size()) + scale > 19) return std::nullopt;
    // The magnitude 2^63 fits only with a minus sign, so the negative limit is one higher.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    std::uint64_t magnitude = 0;
    auto push = [&](unsigned digit) {
        // Tests before multiplying, so magnitude never passes limit. For the final 8 of
        // 9223372036854775808 the bound is (9223372036854775807 - 8) / 10 = 922337203685477579,
        // and magnitude 922337203685477580 is above it.
        if (magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
        return true;
    };
    for (char c : digits)
        if (!push(static_cast<unsigned>(c - '0'))) return std::nullopt;
    for (std::int64_t k = 0; k < scale; ++k)
        if (!push(0)) return std::nullopt;
    if (negative) return static_cast<std::int64_t>(0 - magnitude);  // two's complement wrap
    return static_cast<std::int64_t>(magnitude);
}

// Builds the document like nlohmann's own DOM parser, with the depth limit and exact integers.
class Builder {
public:
    Builder(Value& root, int maxDepth) : root_(root), maxDepth_(maxDepth) {}

    bool null() { return put(Value(nullptr)); }
    bool boolean(bool v) { return put(Value(v)); }
    bool number_integer(Value::number_integer_t v) { return put(Value(v)); }
    bool number_unsigned(Value::number_unsigned_t v) { return put(Value(v)); }
    bool number_float(Value::number_float_t v, const Value::string_t& literal) {
        // The literal decides, not v, because v may already be rounded: 9007199254740993.0 as a
        // double is 9007199254740992.
        if (auto exact = exactInteger(literal)) return put(Value(*exact));
        return put(Value(v));
    }
    bool string(Value::string_t& v) { return put(Value(std::move(v))); }
    bool binary(Value::binary_t&) { return fail("binary values are not JSON"); }
    bool start_object(std::size_t) { return open(Value::object()); }
    // operator[] finds the earlier duplicate or inserts a null, and slot_ keeps that address for
    // the value that follows. A nested object changes slot_, which is harmless because each later
    // member begins with its own key() call.
    bool key(Value::string_t& k) {
        // Last one wins, as with nlohmann's own parser.
        slot_ = &(*stack_.back())[k];
        return true;
    }
    bool end_object() {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) { return open(Value::array()); }
    bool end_array() {
        stack_.pop_back();
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        return fail(e.what());
    }

    const std::string& reason() const { return reason_; }

private:
    bool put(Value&& v) {
        place(std::move(v));
        return true;
    }
    // Returns the address of the stored value because open() pushes it on stack_. Those pointers
    // stay valid: an array that may reallocate in push_back is the top of the stack, so none of
    // its elements is still open.
    Value* place(Value&& v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Value& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        *slot_ = std::move(v);
        return slot_;
    }
    bool open(Value container) {
        // stack_ holds the containers already open, so with a limit of 64 the 64th is accepted at
        // size 63 and the 65th is refused at size 64, before it is stored.
        if (static_cast<int>(stack_.size()) >= maxDepth_)
            return fail("nesting deeper than " + std::to_string(maxDepth_) + " levels");
        stack_.push_back(place(std::move(container)));
        return true;
    }
    bool fail(std::string reason) {
        reason_ = std::move(reason);
        return false;
    }

    Value& root_;
    int maxDepth_;
    std::vector<Value*> stack_;
    Value* slot_ = nullptr;
    std::string reason_;
};

}  // namespace

Value parse(std::string_view text, const Limits& limits) {
    Value root;
    Builder builder(root, limits.maxDepth);
    // The last two arguments make text after the value an error and refuse comments.
    const bool ok = Value::sax_parse(text.data(), text.data() + text.size(), &builder,
                                     nlohmann::json::input_format_t::json, true, false);
    if (!ok) {
        std::string description(notJson);
        if (!builder.reason().empty()) description += " (" + builder.reason() + ")";
        throw Error(Error::Kind::dataCorrupted, {}, std::move(description));
    }
    return root;
}

Value parse(std::span<const std::uint8_t> bytes, const Limits& limits) {
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                 limits);
}

std::string numberText(double value) {
    if (!std::isfinite(value))
        throw Error(Error::Kind::invalidValue, {}, "Unable to encode a non-finite number in JSON.");
    // Shortest round-trip digits from to_chars, laid out by nlohmann's rules (fixed notation for
    // decimal exponents -4 < n <= 15, ".0" after integral values).
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));
    std::string out;
    // The sign is taken off first so that digits holds digits alone; negative zero keeps its sign
    // this way and becomes -0.0.
    if (sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    const std::size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits += c;
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so the plus that to_chars writes is skipped.
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+'), sci.data() + sci.size(), exponent);
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;  // position of the decimal point after the first digit
    // Integral values: 100 arrives as 1e+02, so k is 1 and n is 3, giving the digit 1, two zeros
    // and the .0 ending.
    if (k <= n && n <= 15) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= 15) {
        // 1234.5 has digits 12345 and n 4, so the point falls after 1234.
        out += digits.substr(0, static_cast<std::size_t>(n));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(n));
    } else if (-4 < n && n <= 0) {
        // 0.0001 arrives as 1e-04, so n is -3 and three zeros precede the 1. For 0.00001 n is -4,
        // which falls through to the exponent form.
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        const int shown = n - 1;
        out += shown < 0 ? "e-" : "e+";
        const int magnitude = shown < 0 ? -shown : shown;
        // Pads the exponent to at least two digits, as in 1e-05.
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
    }
    return out;
}

std::string doubleText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[400];  // fixed notation of the largest double has 309 digits
    // Zero is kept out of tiny so that it prints as 0.0. Large values stay in fixed notation,
    // unlike in numberText(): 1e16 gives 10000000000000000.0.
    const bool tiny = value != 0 && std::fabs(value) < 1e-4;
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                   tiny ? std::chars_format::scientific : std::chars_format::fixed);
    std::string text(buffer, end);
    if (!tiny && text.find('.') == std::string::npos) text += ".0";
    return text;
}

namespace {

[[noreturn]] void invalid(std::string description) {
    throw Error(Error::Kind::invalidValue, {}, std::move(description));
}

// Appends a string literal, checking that it is UTF-8 so that the file reads back.
void writeString(std::string& out, std::string_view s, Format format) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '/':
                    out += format == Format::compact ? "\\/" : "/";
                    break;
                case '\b':
                    out += "\\b";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    if (c < 0x20) {
                        out += "\\u00";
                        out += hex[c >> 4];
                        out += hex[c & 15];
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        // C0 and C1 could only start overlong two-byte forms and are left out of this range, which
        // is why the overlong test below covers just lengths 3 and 4.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07;
        } else {
            invalid("Unable to encode a string that is not valid UTF-8.");
        }
        // Checked before the loop reads continuation bytes, so a sequence cut off at the end of s
        // is refused and not read past.
        if (s.size() - i < length) invalid("Unable to encode a string that is not valid UTF-8.");
        for (std::size_t k = 1; k < length; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) invalid("Unable to encode a string that is not valid UTF-8.");
            // Each continuation byte adds six bits: E2 80 99 starts as 2, becomes 80 hex, then
            // 2019 hex.
            code = (code << 6) | (cc & 0x3F);
        }
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            invalid("Unable to encode a string that is not valid UTF-8.");
        // The source bytes are copied unchanged; code serves only the checks.
        out.append(s.substr(i, length));
        i += length;
    }
    out += '"';
}

// One template serves both DOM types. out may be half written when an invalid value throws, but
// write() keeps it local, so no partial text reaches the caller.
template <class J>
void writeValue(std::string& out, const J& v, Format format) {
    switch (v.type()) {
        case nlohmann::json::value_t::null:
            out += "null";
            return;
        case nlohmann::json::value_t::boolean:
            out += v.template get<bool>() ? "true" : "false";
            return;
        case nlohmann::json::value_t::number_integer:
            out += std::to_string(v.template get<std::int64_t>());
            return;
        case nlohmann::json::value_t::number_unsigned:
            out += std::to_string(v.template get<std::uint64_t>());
            return;
        case nlohmann::json::value_t::number_float: {
            const double d = v.template get<double>();
            if (!std::isfinite(d)) invalid("Unable to encode a non-finite number in JSON.");
            out += numberText(d);
            return;
        }
        case nlohmann::json::value_t::string:
            writeString(out, v.template get_ref<const std::string&>(), format);
            return;
        case nlohmann::json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& element : v) {
                if (!first) out += ',';
                first = false;
                writeValue(out, element, format);
            }
            out += ']';
            return;
        }
        case nlohmann::json::value_t::object: {
            // Collects pointers, so sorting reorders this list and leaves the document itself
            // untouched.
            std::vector<std::pair<const std::string*, const J*>> members;
            members.reserve(v.size());
            for (auto it = v.begin(); it != v.end(); ++it) members.emplace_back(&it.key(), &*it);
            if (format == Format::giftFile)
                std::sort(members.begin(), members.end(),
                          [](const auto& a, const auto& b) { return *a.first < *b.first; });
            out += '{';
            bool first = true;
            for (const auto& [key, value] : members) {
                if (!first) out += ',';
                first = false;
                writeString(out, *key, format);
                out += ':';
                writeValue(out, *value, format);
            }
            out += '}';
            return;
        }
        case nlohmann::json::value_t::binary:
        case nlohmann::json::value_t::discarded:
            invalid("Unable to encode a binary value in JSON.");
    }
}

}  // namespace

std::string write(const OrderedValue& value, Format format) {
    std::string out;
    writeValue(out, value, format);
    return out;
}

// Value objects already iterate in key order, so for this overload the two formats differ only in
// how a slash is written.
std::string write(const Value& value, Format format) {
    std::string out;
    writeValue(out, value, format);
    return out;
}

}  // namespace qv::json
