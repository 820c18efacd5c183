#pragma once

// Typed keyed-JSON coding. A record declares its form once, field by field:
//
//   void Pixels::encode(json::ObjectWriter& out) const {
//       out.field("width", width);
//       out.optionalField("form", form);
//   }
//   Pixels Pixels::decode(const json::ObjectReader& in) {
//       return {in.field<std::int64_t>("width"), in.optionalField<Form>("form")};
//   }
//
// and json::encode / json::decode do the rest. A payload enumeration codes itself on a whole
// value instead (encode(json::Writer&), decode(const json::Reader&)) with Writer::enumCase and
// Reader::enumCase. A raw-value enumeration provides, next to its declaration, a table found by
// argument-dependent lookup:
//
//   constexpr std::array<json::RawCase<Tint, std::int64_t>, 2> tintRaw{{{Tint::red, 0}, ...}};
//   constexpr const auto& jsonRawValues(std::type_identity<Tint>) { return tintRaw; }
//
// Built in: bool, every integer type (exact, range-checked), double, float (written from its
// own shortest text, so 0.1f writes 0.1), std::string, Bytes (base64), Date, geo::Point [x, y],
// geo::Size [w, h], geo::Rect [[x, y], [w, h]], std::vector, std::set, and maps keyed by
// strings or by integers (objects keyed by the decimal text).
//
// Decoding follows the conventions of every stored record: unknown keys are ignored, a null
// optional is absent, fields are read in the order the record asks for them and the first
// failure ends decoding with an Error carrying the coding path.

#include <array>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"
#include "platform/json/Base64.h"
#include "platform/json/Date.h"
#include "platform/json/Error.h"
#include "platform/json/Value.h"

namespace qv::json {

// Byte data: coded as base64 text. (An array of small numbers is a std::vector<int>.)
using Bytes = std::vector<std::uint8_t>;

template <class T>
struct Coder;

class ObjectReader;
class ObjectWriter;
struct EnumCase;

template <class T>
concept Codable = requires {
    Coder<T>::name;
};

namespace detail {
inline CodingPath child(const CodingPath& path, PathElement element) {
    CodingPath result;
    result.reserve(path.size() + 1);
    result = path;
    result.push_back(std::move(element));
    return result;
}
std::string_view kindWord(const Value& value);  // "a string", "null", ...
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Reading

// One value of a parsed document at its coding path.
class Reader {
public:
    explicit Reader(const Value& value, CodingPath path = {})
        : value_(&value), path_(std::move(path)) {}

    const Value& value() const { return *value_; }
    const CodingPath& path() const { return path_; }
    bool isNull() const { return value_->is_null(); }

    // The value as T; null is valueNotFound.
    template <Codable T>
    T read() const {
        if (isNull()) throw nullValue(Coder<T>::name);
        return Coder<T>::decode(*this);
    }

    // The value as a keyed object (typeMismatch unless it is one).
    ObjectReader object() const;

    // Arrays: the element count (typeMismatch unless an array) and one element (valueNotFound
    // beyond the end).
    std::size_t count() const;
    Reader element(std::size_t index) const;

    // A payload enumeration's object {"case": {...}}: exactly one of `names` must be a key
    // (other keys are ignored), else typeMismatch "Invalid number of keys found, expected one.".
    // The case's value must be an object; it is the payload (read "_0" or the labels from it).
    EnumCase enumCase(std::span<const std::string_view> names) const;
    EnumCase enumCase(std::initializer_list<std::string_view> names) const;

    // Errors at this value's path, for decoders to throw.
    Error error(Error::Kind kind, std::string description) const {
        return Error(kind, path_, std::move(description));
    }
    Error corrupted(std::string description) const {
        return error(Error::Kind::dataCorrupted, std::move(description));
    }
    Error mismatch(std::string_view expected) const;
    Error nullValue(std::string_view expected) const;

private:
    const Value* value_;
    CodingPath path_;
};

// A JSON object at its coding path.
class ObjectReader {
public:
    // A required field: missing is keyNotFound, null is valueNotFound.
    template <Codable T>
    T field(std::string_view key) const {
        return member(key).read<T>();
    }

    // An optional field: missing or null is absent.
    template <Codable T>
    std::optional<T> optionalField(std::string_view key) const {
        if (auto r = optionalMember(key)) return Coder<T>::decode(*r);
        return std::nullopt;
    }

    // The value under a key (keyNotFound when missing; may be null).
    Reader member(std::string_view key) const;
    // The value under a key, or nothing when it is missing or null.
    std::optional<Reader> optionalMember(std::string_view key) const;
    // Whether the key is present (with any value, null included).
    bool contains(std::string_view key) const { return value_->find(key) != value_->end(); }

    const Value& value() const { return *value_; }
    const CodingPath& path() const { return path_; }

    // A record that reads but is invalid as a whole: dataCorrupted at this object's key.
    Error corrupted(std::string_view key, std::string description) const {
        return Error(Error::Kind::dataCorrupted, detail::child(path_, PathElement::member(key)),
                     std::move(description));
    }

private:
    friend class Reader;
    ObjectReader(const Value& value, CodingPath path) : value_(&value), path_(std::move(path)) {}

    const Value* value_;
    CodingPath path_;
};

struct EnumCase {
    std::size_t index;      // position of the case in the names given
    std::string_view name;  // the case name (from the names given)
    ObjectReader payload;   // the case's object

    // The payload of a case with one unlabelled value, under "_0".
    template <Codable T>
    T value() const {
        return payload.field<T>("_0");
    }
};

inline EnumCase Reader::enumCase(std::initializer_list<std::string_view> names) const {
    return enumCase(std::span<const std::string_view>(names.begin(), names.size()));
}

// ---------------------------------------------------------------------------------------------
// Writing. Values are built bottom-up: every field is encoded completely into its own value
// before it is added to its object, so no writer ever points into a container that grows.

class Writer {
public:
    explicit Writer(OrderedValue& slot, CodingPath path = {})
        : slot_(&slot), path_(std::move(path)) {}

    template <Codable T>
    void write(const T& value) {
        Coder<T>::encode(*this, value);
    }

    // Makes this value an empty object and returns its writer.
    ObjectWriter object();

    // A payload-less case: {"name": {}}.
    void enumCase(std::string_view name);
    // A case with one unlabelled value: {"name": {"_0": payload}}.
    template <Codable T>
    void enumCase(std::string_view name, const T& payload);
    // A case with labelled values: {"name": {...}}; write the labels into the returned writer.
    ObjectWriter labelledCase(std::string_view name);

    // For coders: store a finished JSON value; a finite double (invalidValue otherwise).
    void set(OrderedValue value) { *slot_ = std::move(value); }
    void setNumber(double value);

    Error invalid(std::string description) const {
        return Error(Error::Kind::invalidValue, path_, std::move(description));
    }
    const CodingPath& path() const { return path_; }

private:
    OrderedValue* slot_;
    CodingPath path_;
};

class ObjectWriter {
public:
    template <Codable T>
    void field(std::string_view key, const T& value) {
        OrderedValue child;
        Writer writer(child, detail::child(path_, PathElement::member(key)));
        writer.write(value);
        (*object_)[std::string(key)] = std::move(child);
    }

    // Left out when absent (never written as null).
    template <Codable T>
    void optionalField(std::string_view key, const std::optional<T>& value) {
        if (value) field(key, *value);
    }

    const CodingPath& path() const { return path_; }

private:
    friend class Writer;
    ObjectWriter(OrderedValue& object, CodingPath path)
        : object_(&object), path_(std::move(path)) {}

    OrderedValue* object_;
    CodingPath path_;
};

template <Codable T>
void Writer::enumCase(std::string_view name, const T& payload) {
    labelledCase(name).field("_0", payload);
}

// ---------------------------------------------------------------------------------------------
// Entry points

template <Codable T>
OrderedValue toValue(const T& value) {
    OrderedValue root;
    Writer writer(root);
    writer.write(value);
    return root;
}

template <Codable T>
std::string encode(const T& value, Format format = Format::compact) {
    return write(toValue(value), format);
}

// `value` must come from parse(): integer fields rely on its exact integers.
template <Codable T>
T fromValue(const Value& value) {
    return Reader(value).read<T>();
}

// Parses with the limits for outside input and decodes; every failure is an Error.
template <Codable T>
T decode(std::string_view text, const Limits& limits = {}) {
    const Value value = parse(text, limits);
    return fromValue<T>(value);
}

// ---------------------------------------------------------------------------------------------
// Raw-value enumerations

template <class E, class Raw>
struct RawCase {
    E value;
    Raw raw;
};

template <class E>
concept RawValueEnum = std::is_enum_v<E> && requires {
    jsonRawValues(std::type_identity<E>{});
};

template <RawValueEnum E>
using RawValueOf = std::remove_cvref_t<decltype(jsonRawValues(std::type_identity<E>{})[0].raw)>;

template <RawValueEnum E>
constexpr std::optional<RawValueOf<E>> rawValueOf(E value) {
    for (const auto& c : jsonRawValues(std::type_identity<E>{}))
        if (c.value == value) return c.raw;
    return std::nullopt;
}

// Exact match only ("Bottles" is not "bottles").
template <RawValueEnum E>
constexpr std::optional<E> fromRawValue(const RawValueOf<E>& raw) {
    for (const auto& c : jsonRawValues(std::type_identity<E>{}))
        if (c.raw == raw) return c.value;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Coders

template <>
struct Coder<bool> {
    static constexpr std::string_view name = "Bool";
    static void encode(Writer& w, bool v) { w.set(v); }
    static bool decode(const Reader& r) {
        if (!r.value().is_boolean()) throw r.mismatch(name);
        return r.value().get<bool>();
    }
};

namespace detail {
template <class T>
constexpr std::string_view integerName() {
    constexpr bool s = std::is_signed_v<T>;
    switch (sizeof(T)) {
        case 1:
            return s ? "Int8" : "UInt8";
        case 2:
            return s ? "Int16" : "UInt16";
        case 4:
            return s ? "Int32" : "UInt32";
        default:
            return s ? "Int" : "UInt";
    }
}
// The number as an exact integer of T, or a dataCorrupted/typeMismatch error.
std::int64_t readInt64(const Reader& r, std::string_view name, std::int64_t lo, std::int64_t hi);
std::uint64_t readUInt64(const Reader& r, std::string_view name, std::uint64_t hi);
}  // namespace detail

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct Coder<T> {
    static constexpr std::string_view name = detail::integerName<T>();
    static void encode(Writer& w, T v) {
        if constexpr (std::is_signed_v<T>)
            w.set(static_cast<std::int64_t>(v));
        else
            w.set(static_cast<std::uint64_t>(v));
    }
    static T decode(const Reader& r) {
        if constexpr (std::is_signed_v<T>)
            return static_cast<T>(detail::readInt64(r, name, std::numeric_limits<T>::min(),
                                                    std::numeric_limits<T>::max()));
        else
            return static_cast<T>(detail::readUInt64(r, name, std::numeric_limits<T>::max()));
    }
};

template <>
struct Coder<double> {
    static constexpr std::string_view name = "Double";
    static void encode(Writer& w, double v) { w.setNumber(v); }
    static double decode(const Reader& r);
};

template <>
struct Coder<float> {
    static constexpr std::string_view name = "Float";
    static void encode(Writer& w, float v);
    static float decode(const Reader& r);
};

template <>
struct Coder<std::string> {
    static constexpr std::string_view name = "String";
    static void encode(Writer& w, const std::string& v) { w.set(v); }
    static std::string decode(const Reader& r) {
        if (!r.value().is_string()) throw r.mismatch(name);
        return r.value().get_ref<const std::string&>();
    }
};

template <>
struct Coder<Bytes> {
    static constexpr std::string_view name = "Data";
    static void encode(Writer& w, const Bytes& v) { w.set(base64Encode(v)); }
    static Bytes decode(const Reader& r);
};

template <>
struct Coder<Date> {
    static constexpr std::string_view name = "Date";
    static void encode(Writer& w, const Date& v) { w.setNumber(v.sinceReferenceDate); }
    static Date decode(const Reader& r) { return {Coder<double>::decode(r)}; }
};

template <>
struct Coder<geo::Point> {
    static constexpr std::string_view name = "Point";
    static void encode(Writer& w, const geo::Point& p);
    static geo::Point decode(const Reader& r);
};

template <>
struct Coder<geo::Size> {
    static constexpr std::string_view name = "Size";
    static void encode(Writer& w, const geo::Size& s);
    static geo::Size decode(const Reader& r);
};

template <>
struct Coder<geo::Rect> {
    static constexpr std::string_view name = "Rect";
    static void encode(Writer& w, const geo::Rect& rect);
    static geo::Rect decode(const Reader& r);
};

template <Codable T>
struct Coder<std::vector<T>> {
    static constexpr std::string_view name = "Array";
    static void encode(Writer& w, const std::vector<T>& values) {
        OrderedValue array = OrderedValue::array();
        for (std::size_t i = 0; i < values.size(); ++i) {
            OrderedValue child;
            Writer element(child, detail::child(w.path(), PathElement::element(i)));
            element.write(values[i]);
            array.push_back(std::move(child));
        }
        w.set(std::move(array));
    }
    static std::vector<T> decode(const Reader& r) {
        const std::size_t n = r.count();
        std::vector<T> values;
        values.reserve(n);
        for (std::size_t i = 0; i < n; ++i) values.push_back(r.element(i).template read<T>());
        return values;
    }
};

// Sets are arrays (in the set's order); duplicates on reading collapse.
template <Codable T>
struct Coder<std::set<T>> {
    static constexpr std::string_view name = "Set";
    static void encode(Writer& w, const std::set<T>& values) {
        Coder<std::vector<T>>::encode(w, std::vector<T>(values.begin(), values.end()));
    }
    static std::set<T> decode(const Reader& r) {
        auto values = Coder<std::vector<T>>::decode(r);
        return std::set<T>(std::make_move_iterator(values.begin()),
                           std::make_move_iterator(values.end()));
    }
};

template <Codable T>
struct Coder<std::map<std::string, T>> {
    static constexpr std::string_view name = "Dictionary";
    static void encode(Writer& w, const std::map<std::string, T>& values) {
        ObjectWriter out = w.object();
        for (const auto& [key, value] : values) out.field(key, value);
    }
    static std::map<std::string, T> decode(const Reader& r) {
        ObjectReader in = r.object();
        std::map<std::string, T> values;
        for (auto it = in.value().begin(); it != in.value().end(); ++it)
            values.emplace(it.key(), in.field<T>(it.key()));
        return values;
    }
};

namespace detail {
// A map key as Int64: optional sign and decimal digits only.
std::optional<std::int64_t> integerKey(std::string_view key);
}  // namespace detail

// Integer-keyed maps are objects keyed by the decimal text of the integer.
template <Codable T>
struct Coder<std::map<std::int64_t, T>> {
    static constexpr std::string_view name = "Dictionary";
    static void encode(Writer& w, const std::map<std::int64_t, T>& values) {
        ObjectWriter out = w.object();
        for (const auto& [key, value] : values) out.field(std::to_string(key), value);
    }
    static std::map<std::int64_t, T> decode(const Reader& r) {
        ObjectReader in = r.object();
        std::map<std::int64_t, T> values;
        for (auto it = in.value().begin(); it != in.value().end(); ++it) {
            const auto key = detail::integerKey(it.key());
            if (!key) throw in.corrupted(it.key(), "Could not convert the key to an integer.");
            values.insert_or_assign(*key, in.field<T>(it.key()));
        }
        return values;
    }
};

template <class T>
concept KeyedRecord = requires(const T& t, ObjectWriter& w, const ObjectReader& r) {
    t.encode(w);
    { T::decode(r) } -> std::same_as<T>;
};

template <class T>
concept ValueRecord = requires(const T& t, Writer& w, const Reader& r) {
    t.encode(w);
    { T::decode(r) } -> std::same_as<T>;
};

template <KeyedRecord T>
struct Coder<T> {
    static constexpr std::string_view name = "Dictionary";
    static void encode(Writer& w, const T& value) {
        ObjectWriter out = w.object();
        value.encode(out);
    }
    static T decode(const Reader& r) { return T::decode(r.object()); }
};

template <ValueRecord T>
struct Coder<T> {
    static constexpr std::string_view name = "Value";
    static void encode(Writer& w, const T& value) { value.encode(w); }
    static T decode(const Reader& r) { return T::decode(r); }
};

template <RawValueEnum E>
struct Coder<E> {
    using Raw = RawValueOf<E>;
    static constexpr std::string_view name = "Enumeration";
    static void encode(Writer& w, E value) {
        const auto raw = rawValueOf(value);
        if (!raw) throw w.invalid("Unable to encode an enumeration value without a raw value.");
        if constexpr (std::is_integral_v<Raw>)
            w.write(*raw);
        else
            w.set(std::string(*raw));
    }
    static E decode(const Reader& r) {
        if constexpr (std::is_integral_v<Raw>) {
            const Raw raw = Coder<Raw>::decode(r);
            if (auto value = fromRawValue<E>(raw)) return *value;
            throw r.corrupted("Cannot initialize the enumeration from invalid raw value " +
                              std::to_string(raw) + ".");
        } else {
            const std::string raw = Coder<std::string>::decode(r);
            if (auto value = fromRawValue<E>(Raw(raw))) return *value;
            throw r.corrupted("Cannot initialize the enumeration from invalid raw value \"" + raw +
                              "\".");
        }
    }
};

}  // namespace qv::json
