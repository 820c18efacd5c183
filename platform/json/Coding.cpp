/*
 * Implements the part of the JSON coding that is not templated: navigation through parsed values,
 * exact number conversion and the coders for floating-point, byte and geometry types. A Reader
 * pairs a value with its coding path; going into an object or array yields further readers with
 * longer paths, so a thrown Error tells where decoding stopped. Writers work the other way, each
 * filling one slot. Readers and writers only point at their values, so the document or slot must
 * outlive them.
 */
#include "platform/json/Coding.h"

namespace qv::json {

namespace {

std::string doesNotFit(std::string_view number, std::string_view type) {
    return "Parsed JSON number <" + std::string(number) + "> does not fit in " + std::string(type) +
           ".";
}

OrderedValue numberPair(const Writer& w, double a, double b) {
    OrderedValue array = OrderedValue::array();
    const double values[2] = {a, b};
    for (std::size_t i = 0; i < 2; ++i) {
        // These numbers bypass Writer::setNumber, so finiteness is checked here, and the error
        // path names the coordinate's own index.
        if (!std::isfinite(values[i]))
            throw Error(Error::Kind::invalidValue, detail::child(w.path(), PathElement::element(i)),
                        "Unable to encode " + doubleText(values[i]) + " directly in JSON.");
        array.push_back(values[i]);
    }
    return array;
}

}  // namespace

namespace detail {

std::string_view kindWord(const Value& value) {
    switch (value.type()) {
        case Value::value_t::null:
            return "null";
        case Value::value_t::boolean:
            return "a Boolean";
        case Value::value_t::number_integer:
        case Value::value_t::number_unsigned:
        case Value::value_t::number_float:
            return "a number";
        case Value::value_t::string:
            return "a string";
        case Value::value_t::array:
            return "an array";
        case Value::value_t::object:
            return "a dictionary";
        case Value::value_t::binary:
        case Value::value_t::discarded:
            break;
    }
    return "an unknown value";
}

// Range checks use the stored integer type before any narrowing, so 200 read as Int8 fails rather
// than wrapping. `hi` must not be negative, because the unsigned branch casts it.
std::int64_t readInt64(const Reader& r, std::string_view name, std::int64_t lo, std::int64_t hi) {
    const Value& v = r.value();
    switch (v.type()) {
        case Value::value_t::number_integer: {
            const auto x = v.get<std::int64_t>();
            if (x < lo || x > hi) throw r.corrupted(doesNotFit(std::to_string(x), name));
            return x;
        }
        case Value::value_t::number_unsigned: {
            const auto x = v.get<std::uint64_t>();
            // An unsigned value cannot lie below `lo` for the ranges of the integer coders, so
            // only the upper bound is tested.
            if (x > static_cast<std::uint64_t>(hi))
                throw r.corrupted(doesNotFit(std::to_string(x), name));
            return static_cast<std::int64_t>(x);
        }
        case Value::value_t::number_float: {
            // parse() stores every integral literal that fits Int64 as an integer, so a double
            // here is fractional, out of range or negative zero. Converting it instead would
            // accept -9223372036854775809, which rounds to -2^63.
            const double d = v.get<double>();
            // Also true for negative zero, which becomes plain 0; other doubles are refused.
            if (d == 0) return 0;
            throw r.corrupted(doesNotFit(doubleText(d), name));
        }
        default:
            throw r.mismatch(name);
    }
}

std::uint64_t readUInt64(const Reader& r, std::string_view name, std::uint64_t hi) {
    const Value& v = r.value();
    switch (v.type()) {
        case Value::value_t::number_integer: {
            const auto x = v.get<std::int64_t>();
            // The sign is tested before the cast, since -1 would turn into the largest UInt64 and
            // pass a check against that limit.
            if (x < 0 || static_cast<std::uint64_t>(x) > hi)
                throw r.corrupted(doesNotFit(std::to_string(x), name));
            return static_cast<std::uint64_t>(x);
        }
        case Value::value_t::number_unsigned: {
            const auto x = v.get<std::uint64_t>();
            if (x > hi) throw r.corrupted(doesNotFit(std::to_string(x), name));
            return x;
        }
        case Value::value_t::number_float: {
            const double d = v.get<double>();
            if (d == 0) return 0;
            throw r.corrupted(doesNotFit(doubleText(d), name));
        }
        default:
            throw r.mismatch(name);
    }
}

// Reads a whole key or nothing: "12a" and numbers beyond Int64 give nullopt. Leading zeros are
// accepted, so "7" and "007" yield the same integer.
std::optional<std::int64_t> integerKey(std::string_view key) {
    // std::from_chars takes a minus sign but no plus, so one plus is removed first.
    if (!key.empty() && key.front() == '+') key.remove_prefix(1);
    if (key.empty() || key.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
    // The end check catches trailing characters, on which from_chars itself reports no error.
    if (ec != std::errc() || end != key.data() + key.size()) return std::nullopt;
    return value;
}

}  // namespace detail

// --- Reader

Error Reader::mismatch(std::string_view expected) const {
    return error(Error::Kind::typeMismatch,
                 "Expected to decode " + std::string(expected) + " but found " +
                     std::string(detail::kindWord(*value_)) + " instead.");
}

Error Reader::nullValue(std::string_view expected) const {
    return error(Error::Kind::valueNotFound,
                 "Expected " + std::string(expected) + " value but found null instead.");
}

ObjectReader Reader::object() const {
    // Null is tested first so that it is reported as valueNotFound; the type test would make it a
    // typeMismatch.
    if (isNull()) throw nullValue("Dictionary");
    if (!value_->is_object()) throw mismatch("Dictionary");
    return ObjectReader(*value_, path_);
}

std::size_t Reader::count() const {
    if (isNull()) throw nullValue("Array");
    if (!value_->is_array()) throw mismatch("Array");
    return value_->size();
}

Reader Reader::element(std::size_t index) const {
    // count() also rejects null and non-arrays, so the indexing below works on an array and inside
    // its bounds.
    if (index >= count())
        throw Error(Error::Kind::valueNotFound, detail::child(path_, PathElement::element(index)),
                    "Unkeyed container is at end.");
    return Reader((*value_)[index], detail::child(path_, PathElement::element(index)));
}

// Goes through the given names, not the object's keys, which is how unknown keys come to be
// ignored. A name listed twice would count twice and fail.
EnumCase Reader::enumCase(std::span<const std::string_view> names) const {
    const ObjectReader in = object();
    std::size_t found = 0, count = 0;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (in.contains(names[i])) {
            ++count;
            found = i;
        }
    if (count != 1) throw error(Error::Kind::typeMismatch, std::string(invalidNumberOfKeys));
    // The case name is a view of the caller's text, which must stay alive while the result's name
    // is used. A null or non-object payload throws from object().
    return EnumCase{found, names[found], in.member(names[found]).object()};
}

// --- ObjectReader

Reader ObjectReader::member(std::string_view key) const {
    // The error path includes the missing key, so it points at the place where the value should
    // have been. A null value is passed on, and read() or object() rejects it later.
    const auto it = value_->find(key);
    if (it == value_->end())
        throw Error(Error::Kind::keyNotFound, detail::child(path_, PathElement::member(key)),
                    "No value associated with key \"" + std::string(key) + "\".");
    return Reader(*it, detail::child(path_, PathElement::member(key)));
}

std::optional<Reader> ObjectReader::optionalMember(std::string_view key) const {
    const auto it = value_->find(key);
    // Unlike member(), this treats null like a missing key, so callers never get a reader on null.
    if (it == value_->end() || it->is_null()) return std::nullopt;
    return Reader(*it, detail::child(path_, PathElement::member(key)));
}

// --- Writer

ObjectWriter Writer::object() {
    *slot_ = OrderedValue::object();
    return ObjectWriter(*slot_, path_);
}

void Writer::enumCase(std::string_view name) {
    // Dropping the returned writer leaves the payload as an empty object.
    labelledCase(name);
}

ObjectWriter Writer::labelledCase(std::string_view name) {
    *slot_ = OrderedValue::object();
    // The reference stays good because the outer object receives no second key after this one.
    OrderedValue& payload = (*slot_)[std::string(name)] = OrderedValue::object();
    return ObjectWriter(payload, detail::child(path_, PathElement::member(name)));
}

void Writer::setNumber(double value) {
    // JSON has no notation for infinity or NaN; throwing here leaves the slot as it was.
    if (!std::isfinite(value))
        throw invalid("Unable to encode " + doubleText(value) + " directly in JSON.");
    *slot_ = value;
}

// --- Coders

double Coder<double>::decode(const Reader& r) {
    const Value& v = r.value();
    // Integers are accepted too and converted, so those beyond 2^53 may be rounded.
    if (!v.is_number()) throw r.mismatch(name);
    const double d = v.get<double>();
    if (!std::isfinite(d)) throw r.corrupted(doesNotFit(doubleText(d), name));
    return d;
}

void Coder<float>::encode(Writer& w, float v) {
    // Checked before formatting, because to_chars would turn infinity and NaN into words.
    if (!std::isfinite(v))
        throw w.invalid("Unable to encode " + doubleText(v) + " directly in JSON.");
    // Through the float's own shortest text, so that 0.1f is written as 0.1, not
    // 0.10000000149011612.
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    double d = 0;
    std::from_chars(buffer, end, d);
    w.setNumber(d);
}

float Coder<float>::decode(const Reader& r) {
    const double d = Coder<double>::decode(r);
    // Values from here up round to infinity in float.
    constexpr double limit = 0x1.ffffffp+127;
    // The limit lies halfway between the largest float and 2^128. Doubles just above the largest
    // float but below the limit still round down to it and are accepted; the negated comparison
    // would refuse NaN as well.
    if (!(std::fabs(d) < limit)) throw r.corrupted(doesNotFit(doubleText(d), name));
    return static_cast<float>(d);
}

Bytes Coder<Bytes>::decode(const Reader& r) {
    if (!r.value().is_string()) throw r.mismatch(name);
    auto bytes = base64Decode(r.value().get_ref<const std::string&>());
    if (!bytes) throw r.corrupted("Encountered Data is not valid Base64.");
    // The explicit move is needed because returning the content of an optional would otherwise
    // copy the bytes.
    return std::move(*bytes);
}

void Coder<geo::Point>::encode(Writer& w, const geo::Point& p) {
    w.set(numberPair(w, p.x, p.y));
}

geo::Point Coder<geo::Point>::decode(const Reader& r) {
    // Braced initializers run left to right, so a bad x is reported before a bad y. Elements past
    // the second are not looked at: [1, 2, 3] reads as (1, 2).
    return {r.element(0).read<double>(), r.element(1).read<double>()};
}

void Coder<geo::Size>::encode(Writer& w, const geo::Size& s) {
    w.set(numberPair(w, s.width, s.height));
}

geo::Size Coder<geo::Size>::decode(const Reader& r) {
    return {r.element(0).read<double>(), r.element(1).read<double>()};
}

void Coder<geo::Rect>::encode(Writer& w, const geo::Rect& rect) {
    OrderedValue array = OrderedValue::array();
    {
        OrderedValue origin;
        // Each half is encoded into its own value under its index, so an infinite width is
        // reported at element 0 of element 1. The slot is set only after both halves succeed.
        Writer(origin, detail::child(w.path(), PathElement::element(0))).write(rect.origin);
        array.push_back(std::move(origin));
    }
    {
        OrderedValue size;
        Writer(size, detail::child(w.path(), PathElement::element(1))).write(rect.size);
        array.push_back(std::move(size));
    }
    w.set(std::move(array));
}

geo::Rect Coder<geo::Rect>::decode(const Reader& r) {
    // Reads the nested pairs through their own coders, origin first, so a null half is reported as
    // valueNotFound at its index.
    return {r.element(0).read<geo::Point>(), r.element(1).read<geo::Size>()};
}

}  // namespace qv::json
