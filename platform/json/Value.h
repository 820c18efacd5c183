#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

namespace qv::json {

// A parsed document. Objects are std::map based, so lookups stay logarithmic on hostile input.
using Value = nlohmann::json;
// A document being encoded: objects keep the order in which fields were written.
using OrderedValue = nlohmann::ordered_json;

// Limits for every document that comes from outside (gift files, records, glTF chunks).
struct Limits {
    int maxDepth = 64;  // nested arrays and objects; a scalar document has depth 0
};

// Strict RFC 8259 parsing: one value, nothing after it but white space, strict UTF-8.
// Also enforced: the depth limit; numbers that overflow a double (1e400) are rejected; an
// integral literal that fits Int64 ("2.0", "9007199254740993.0") is stored as that exact integer,
// so integer fields never go through a double. Throws Error (dataCorrupted, empty path).
Value parse(std::string_view text, const Limits& limits = {});
Value parse(std::span<const std::uint8_t> bytes, const Limits& limits = {});

enum class Format {
    // The collection's own files: fields in the order written, "/" escaped as "\/".
    compact,
    // Gift files: keys of every object sorted by bytes, "/" unescaped. Both forms write raw
    // UTF-8 and no white space.
    giftFile,
};

// Writes a document. Doubles are the shortest text that reads back to the same double, laid out
// as nlohmann does ("1.0", "0.0001", "1e-05", "1e+16"). Throws Error (invalidValue) for a
// non-finite number, invalid UTF-8 or binary values.
std::string write(const OrderedValue& value, Format format = Format::compact);
std::string write(const Value& value, Format format = Format::compact);

// The JSON text of one finite double, as write() lays it out.
std::string numberText(double value);

// The text form of a double used in messages and keys: shortest round-trip digits, ".0" when
// integral ("1.0", "0.55", "1700000000.0"), exponent form below 1e-4 ("1e-05"); "nan", "inf",
// "-inf" for the non-finite values.
std::string doubleText(double value);

}  // namespace qv::json
