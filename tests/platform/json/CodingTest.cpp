/*
 * Checks the JSON coding layer by pushing a sample record through it in both directions and
 * comparing exact text, values, error kinds and error paths. The record mixes scalars, containers,
 * optionals, geometry and an enumeration with payloads, so one type reaches most of the coding
 * rules. Failure tests start from one small valid document, change a single member as a rule, and
 * expect the decode to stop at that member's path. Encoding failures work the other way round: a
 * valid record gets one non-finite number and must be refused. The later tests pin the exact
 * wording of errors and the JSON forms of points, rectangles and dates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <variant>

#include "platform/json/Coding.h"

namespace qv::json {
namespace {

// Stored as text whose spelling differs from the enumerator in case: "Dark" reads as Shade::dark,
// while "dark" is expected to fail as corrupted data.
enum class Shade { light, dark };
constexpr std::array<RawCase<Shade, std::string_view>, 2> shadeRaw{{
    {Shade::light, "Light"},
    {Shade::dark, "Dark"},
}};
// The unnamed parameter is just a tag carrying the enumeration type, which lets this overload
// stand beside the one for Tint. Returning a reference is sound because the table has static
// storage.
constexpr const auto& jsonRawValues(std::type_identity<Shade>) {
    return shadeRaw;
}

// Stored as an integer, so it follows number rules: 1 and 1.0 both read as green, 2 and 1.5 are
// corrupted data, and the string "1" is a type mismatch.
enum class Tint { red, green };
constexpr std::array<RawCase<Tint, std::int64_t>, 2> tintRaw{{{Tint::red, 0}, {Tint::green, 1}}};
constexpr const auto& jsonRawValues(std::type_identity<Tint>) {
    return tintRaw;
}

// A payload enumeration of all three kinds of case.
struct Pick {
    struct Automatic {
        bool operator==(const Automatic&) const = default;
    };
    struct Spot {
        geo::Point at;
        bool operator==(const Spot&) const = default;
    };
    struct Band {
        std::int64_t from, to;
        bool operator==(const Band&) const = default;
    };
    // Equality of the variant compares the active alternative first and then its content, which is
    // why even the empty Automatic needs an operator==.
    std::variant<Automatic, Spot, Band> value;
    bool operator==(const Pick&) const = default;

    void encode(Writer& out) const {
        if (std::holds_alternative<Automatic>(value)) {
            out.enumCase("automatic");
        } else if (auto* spot = std::get_if<Spot>(&value)) {
            // A single unlabelled payload is written under the key "_0", giving
            // {"spot":{"_0":[0.25,0.75]}}.
            out.enumCase("spot", spot->at);
        } else {
            const auto& band = std::get<Band>(value);
            // Labelled payloads become named members of the case object, so Band{1, 2} gives
            // {"band":{"from":1,"to":2}}. The labels must match those read in decode.
            ObjectWriter labels = out.labelledCase("band");
            labels.field("from", band.from);
            labels.field("to", band.to);
        }
    }
    static Pick decode(const Reader& in) {
        // The index is the position of the matched name in this list, so the list and the switch
        // below must keep the same order. Reordering one alone would build the wrong alternative.
        const EnumCase c = in.enumCase({"automatic", "spot", "band"});
        switch (c.index) {
            case 0:
                return {Automatic{}};
            case 1:
                return {Spot{c.value<geo::Point>()}};
            default:
                // Braced initializers are evaluated left to right, so "from" is read before "to".
                // With {"from":1} the read of "from" succeeds and the failure is reported at
                // pick.band.to.
                return {Band{c.payload.field<std::int64_t>("from"),
                             c.payload.field<std::int64_t>("to")}};
        }
    }
};

// The defaulted equality covers new fields by itself, but encode and decode must be extended by
// hand. A new required field also has to go into `minimal`, or the tests built on that text stop
// decoding.
struct Record {
    std::int64_t count = 0;
    double ratio = 0;
    float weight = 0;
    std::string name;
    Bytes data;
    geo::Rect bounds;
    Pick pick;
    std::optional<Shade> shade;
    std::optional<Tint> tint;
    std::optional<bool> flag;
    std::vector<std::int32_t> list;
    std::map<std::int64_t, std::string> pins;
    Date when;
    bool operator==(const Record&) const = default;

    // The order of these calls is the member order in the compact text that the tests compare
    // literally.
    void encode(ObjectWriter& out) const {
        out.field("count", count);
        out.field("ratio", ratio);
        out.field("weight", weight);
        out.field("name", name);
        out.field("data", data);
        out.field("bounds", bounds);
        out.field("pick", pick);
        out.optionalField("shade", shade);
        out.optionalField("tint", tint);
        out.optionalField("flag", flag);
        out.field("list", list);
        out.field("pins", pins);
        out.field("when", when);
    }
    // Fields are read one after another and the first failure ends the decode, so this order
    // decides which of several errors is reported.
    static Record decode(const ObjectReader& in) {
        Record r;
        r.count = in.field<std::int64_t>("count");
        r.ratio = in.field<double>("ratio");
        r.weight = in.field<float>("weight");
        r.name = in.field<std::string>("name");
        r.data = in.field<Bytes>("data");
        r.bounds = in.field<geo::Rect>("bounds");
        r.pick = in.field<Pick>("pick");
        r.shade = in.optionalField<Shade>("shade");
        r.tint = in.optionalField<Tint>("tint");
        r.flag = in.optionalField<bool>("flag");
        r.list = in.field<std::vector<std::int32_t>>("list");
        r.pins = in.field<std::map<std::int64_t, std::string>>("pins");
        r.when = in.field<Date>("when");
        return r;
    }
};

// Holds the required members and leaves out the optional shade, tint and flag. "AQI=" is Base64
// for the two bytes 1 and 2. The whole numbers in bounds and when also exercise reading integers
// as doubles.
const char* const minimal =
    R"({"count":1,"ratio":0.5,"weight":0.25,"name":"n","data":"AQI=","bounds":[[0,0],[1,1]],)"
    R"("pick":{"automatic":{}},"list":[],"pins":{},"when":0})";

// `minimal` with members added that it does not have.
std::string withMember(const std::string& member) {
    // Position 1 is just after the opening brace, and the added comma separates the new text from
    // "count". This relies on `minimal` starting with "{" and not being empty. Working on text
    // keeps the member's spelling, such as the escape "\/", as given.
    std::string text = minimal;
    text.insert(1, member + ",");
    return text;
}

// The value is itself JSON text, so a string needs its own quotes: "\"1\"" is a string and "1" a
// number. A key that `minimal` lacks, such as "shade", is added. Since the value is parsed here,
// malformed JSON has to be passed to the decoder directly instead.
std::string replaceMember(const std::string& key, const std::string& value) {
    Value v = parse(minimal);
    v[key] = parse(value);
    return write(v);
}

std::string removeMember(const std::string& key) {
    Value v = parse(minimal);
    v.erase(key);
    return write(v);
}

struct Failure {
    std::string text;
    Error::Kind kind;
    std::string path;
    std::string description;  // exact when not empty
};

// Passes when decoding throws an Error of the given kind and path. ADD_FAILURE does not stop the
// test, so the remaining entries of a table still run, and the input text is printed to tell them
// apart.
void expectFailure(const Failure& f) {
    try {
        decode<Record>(f.text);
        ADD_FAILURE() << "decoded: " << f.text;
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), f.kind) << f.text << "\n" << e.what();
        EXPECT_EQ(pathText(e.path()), f.path) << f.text;
        if (!f.description.empty()) {
            EXPECT_EQ(e.description(), f.description) << f.text;
        }
    }
}

TEST(JsonCoding, RecordRoundTripsThroughBothFormatsByteForByte) {
    Record r;
    // The values sit at the edges where precision is lost: INT64_MAX does not fit a double
    // exactly, and 0.1 + 0.2 is 0.30000000000000004, which needs 17 significant digits.
    r.count = INT64_MAX;
    r.ratio = 0.1 + 0.2;
    r.weight = 0.1f;
    // Mixes two-byte and four-byte UTF-8, a slash, quotes, a backslash and control characters. A
    // hex escape takes in all hex digits that follow it, so text beginning with 0-9 or a-f must
    // not be put straight after one.
    r.name = "caf\xc3\xa9 / \xf0\x9f\x8d\xb5 \"q\" \\ \n\t\x01";
    // Seven bytes leave one over after two groups of three, so the Base64 form ends in padding.
    r.data = {0, 1, 2, 253, 254, 255, 7};
    r.bounds = {{-0.25, 1e-7}, {-3, 1e300}};  // negative sizes are kept as they are
    r.pick = {Pick::Band{-5, 9}};
    r.shade = Shade::dark;
    r.tint = Tint::green;
    r.flag = false;
    r.list = {INT32_MIN, 0, INT32_MAX};
    r.pins = {{2, "b"}, {-1, "a"}, {10, "c"}};
    r.when = Date{7.25e8};
    for (Format format : {Format::compact, Format::giftFile}) {
        const std::string once = encode(r, format);
        const Record back = decode<Record>(once);
        EXPECT_EQ(back, r);
        // Encoding again catches differences that equality misses, such as 0.0 against -0.0, which
        // compare equal but are written from different values.
        EXPECT_EQ(encode(back, format), once);
    }
}

TEST(JsonCoding, OptionalsAreOmittedWhenAbsentAndNullReadsAsAbsent) {
    Record r = decode<Record>(minimal);
    EXPECT_FALSE(r.shade || r.tint || r.flag);
    // The result is not `minimal` itself, since doubles are written with a fraction: 0 in the
    // input comes back as 0.0.
    EXPECT_EQ(encode(r),
              R"({"count":1,"ratio":0.5,"weight":0.25,"name":"n","data":"AQI=",)"
              R"("bounds":[[0.0,0.0],[1.0,1.0]],"pick":{"automatic":{}},"list":[],"pins":{},)"
              R"("when":0.0})");
    r = decode<Record>(withMember(R"("shade":null,"tint":null,"flag":null)"));
    EXPECT_FALSE(r.shade || r.tint || r.flag);
    // Unknown keys are ignored whatever they hold.
    EXPECT_NO_THROW(decode<Record>(withMember(R"("x":0,"y":{},"z":[[[null]]],"w":"\/")")));
}

TEST(JsonCoding, ScalarsReadOnlyWhatFitsExactly) {
    struct Case {
        std::string member, value;
        Error::Kind kind;
        std::string path;
    };
    const auto corrupted = Error::Kind::dataCorrupted;
    const auto mismatch = Error::Kind::typeMismatch;
    // The integer entries lie one step outside the range: INT64_MAX is 9223372036854775807 and
    // INT32_MAX is 2147483647. A number that does not fit is corrupted data, while a value of
    // another JSON type is a mismatch.
    const Case cases[] = {
        {"count", "9223372036854775808", corrupted, "count"},
        {"count", "-9223372036854775809", corrupted, "count"},
        {"count", "1e19", corrupted, "count"},
        {"count", "2.5", corrupted, "count"},
        {"count", "\"1\"", mismatch, "count"},
        {"count", "true", mismatch, "count"},
        {"count", "null", Error::Kind::valueNotFound, "count"},
        {"ratio", "\"0.5\"", mismatch, "ratio"},
        {"weight", "1e39", corrupted, "weight"},
        {"weight", "-3.5e38", corrupted, "weight"},
        {"flag", "1", mismatch, "flag"},
        {"flag", "\"true\"", mismatch, "flag"},
        {"name", "5", mismatch, "name"},
        {"list", "[1,2147483648]", corrupted, "list[1]"},
        {"list", "{}", mismatch, "list"},
        {"shade", "\"dark\"", corrupted, "shade"},  // raw values match exactly, case included
        {"shade", "0", mismatch, "shade"},
        {"tint", "2", corrupted, "tint"},
        {"tint", "1.5", corrupted, "tint"},
        {"tint", "\"1\"", mismatch, "tint"},
        {"pins", R"({"x":"a"})", corrupted, "pins.x"},
        {"pins", R"({"1":2})", mismatch, "pins.1"},
        {"when", "\"2001-01-01\"", mismatch, "when"},
    };
    for (const auto& c : cases)
        expectFailure({replaceMember(c.member, c.value), c.kind, c.path, ""});
    // What does fit, including integral doubles for integers and integers for doubles.
    const Record r = decode<Record>(replaceMember("count", "-9223372036854775808"));
    EXPECT_EQ(r.count, INT64_MIN);
    EXPECT_EQ(decode<Record>(replaceMember("count", "2.0")).count, 2);
    // This is 2^53 + 1, which a double cannot hold; going through one would give 9007199254740992.
    EXPECT_EQ(decode<Record>(replaceMember("count", "9007199254740993.0")).count, 9007199254740993);
    EXPECT_EQ(decode<Record>(replaceMember("ratio", "3")).ratio, 3.0);
    EXPECT_EQ(decode<Record>(replaceMember("weight", "3.4028235e38")).weight,
              std::numeric_limits<float>::max());
    EXPECT_EQ(decode<Record>(replaceMember("tint", "1.0")).tint, Tint::green);
    // Map keys are strings in JSON and are parsed as integers, a leading plus included. The extra
    // parentheses keep the macro from splitting its argument at the commas.
    EXPECT_EQ(decode<Record>(replaceMember("pins", R"({"+7":"a","-2":"b"})")).pins,
              (std::map<std::int64_t, std::string>{{7, "a"}, {-2, "b"}}));

    EXPECT_EQ(fromValue<std::uint8_t>(parse("255")), 255);
    EXPECT_THROW(fromValue<std::uint8_t>(parse("256")), Error);
    EXPECT_THROW(fromValue<std::uint32_t>(parse("-1")), Error);
    EXPECT_EQ(fromValue<std::uint32_t>(parse("4294967295")), 4294967295u);
}

TEST(JsonCoding, MissingAndMistypedFieldsFailAtTheirPathInDeclaredOrder) {
    // An absent key gives keyNotFound, but an array that ends too early gives valueNotFound at the
    // index that was wanted. Failures of the document as a whole have an empty path.
    const Failure failures[] = {
        {removeMember("count"), Error::Kind::keyNotFound, "count",
         "No value associated with key \"count\"."},
        // "ratio" is read before "name": its failure is the one reported.
        {write([] {
             Value v = parse(minimal);
             v["ratio"] = "x";
             v.erase("name");
             return v;
         }()),
         Error::Kind::typeMismatch, "ratio",
         "Expected to decode Double but found a string instead."},
        {replaceMember("data", "\"AQI\""), Error::Kind::dataCorrupted, "data",
         "Encountered Data is not valid Base64."},
        {replaceMember("bounds", "[[0,0],[1]]"), Error::Kind::valueNotFound, "bounds[1][1]", ""},
        {replaceMember("bounds", "[[0,0]]"), Error::Kind::valueNotFound, "bounds[1]", ""},
        {replaceMember("bounds", "[[0,0],[1,\"1\"]]"), Error::Kind::typeMismatch, "bounds[1][1]",
         ""},
        {replaceMember("bounds", "{}"), Error::Kind::typeMismatch, "bounds", ""},
        {"[]", Error::Kind::typeMismatch, "", ""},
        {"null", Error::Kind::valueNotFound, "", ""},
        {"{\"count\":", Error::Kind::dataCorrupted, "", ""},
    };
    for (const auto& f : failures) expectFailure(f);
}

TEST(JsonCoding, PayloadEnumerationsNeedExactlyOneCaseKey) {
    // Shared by three inputs: no key, two case keys, and "Automatic", which differs in case and so
    // does not count as a case key.
    const std::string one(invalidNumberOfKeys);
    const Failure failures[] = {
        {replaceMember("pick", "{}"), Error::Kind::typeMismatch, "pick", one},
        {replaceMember("pick", R"({"automatic":{},"spot":{"_0":[0,0]}})"),
         Error::Kind::typeMismatch, "pick", one},
        {replaceMember("pick", R"({"Automatic":{}})"), Error::Kind::typeMismatch, "pick", one},
        {replaceMember("pick", R"({"spot":{}})"), Error::Kind::keyNotFound, "pick.spot._0", ""},
        {replaceMember("pick", R"({"spot":{"_0":[0.5]}})"), Error::Kind::valueNotFound,
         "pick.spot._0[1]", ""},
        {replaceMember("pick", R"({"band":{"from":1}})"), Error::Kind::keyNotFound, "pick.band.to",
         ""},
        {replaceMember("pick", R"({"automatic":[]})"), Error::Kind::typeMismatch, "pick.automatic",
         ""},
        {replaceMember("pick", R"({"automatic":null})"), Error::Kind::valueNotFound,
         "pick.automatic", ""},
        {replaceMember("pick", R"("automatic")"), Error::Kind::typeMismatch, "pick", ""},
    };
    for (const auto& f : failures) expectFailure(f);

    // Other keys beside one case key are ignored, and so is the content of a payload-less case.
    EXPECT_EQ(decode<Record>(replaceMember("pick", R"({"note":1,"automatic":{"x":2}})")).pick,
              Pick{Pick::Automatic{}});
    // Surplus content is ignored here too: the third coordinate 9 and the key "_1" leave the point
    // at 0.25, 0.75.
    EXPECT_EQ(decode<Record>(replaceMember("pick", R"({"spot":{"_0":[0.25,0.75,9],"_1":0}})")).pick,
              (Pick{Pick::Spot{{0.25, 0.75}}}));
    EXPECT_EQ(encode(Pick{Pick::Spot{{0.25, 0.75}}}), R"({"spot":{"_0":[0.25,0.75]}})");
    EXPECT_EQ(encode(Pick{Pick::Automatic{}}), R"({"automatic":{}})");
    EXPECT_EQ(encode(Pick{Pick::Band{1, 2}}), R"({"band":{"from":1,"to":2}})");
}

TEST(JsonCoding, NonFiniteNumbersRefuseToEncodeWithTheirPath) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Record record;
        std::string path;
    };
    // Each case copies this valid record and spoils one field, so the expected path can have a
    // single cause. The null rectangle is the exception, and there the first coordinate written is
    // the one reported.
    Record base = decode<Record>(minimal);
    std::vector<Case> cases;
    cases.push_back({base, "ratio"});
    cases.back().record.ratio = nan;
    cases.push_back({base, "weight"});
    cases.back().record.weight = -std::numeric_limits<float>::infinity();
    cases.push_back({base, "bounds[1][0]"});
    cases.back().record.bounds.size.width = inf;
    cases.push_back({base, "bounds[0][0]"});
    cases.back().record.bounds = geo::Rect::null();  // a null rect never reaches JSON
    cases.push_back({base, "pick.spot._0[1]"});
    // The first coordinate is finite, so the error must name index 1 and not the payload as a
    // whole.
    cases.back().record.pick = {Pick::Spot{{0, nan}}};
    cases.push_back({base, "when"});
    cases.back().record.when = Date{inf};
    for (const auto& c : cases) {
        try {
            encode(c.record);
            ADD_FAILURE() << "encoded " << c.path;
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::invalidValue);
            EXPECT_EQ(pathText(e.path()), c.path);
        }
    }
}

TEST(JsonCoding, ErrorsCarryTheirUserDescription) {
    try {
        decode<Record>(replaceMember("pick", "{}"));
        // FAIL returns from the test function, so the second half does not run if this decode
        // succeeds.
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "pick: Invalid number of keys found, expected one.");
        EXPECT_EQ(e.userDescription(),
                  "The data couldn\u2019t be read because it isn\u2019t in the correct format.");
    }
    try {
        decode<Record>(removeMember("when"));
        FAIL();
    } catch (const Error& e) {
        // A missing key has its own user text, apart from the wrong-format text that the type
        // mismatch above gives.
        EXPECT_EQ(e.userDescription(), "The data couldn\u2019t be read because it is missing.");
    }
}

TEST(JsonCoding, GeometryAndDateForms) {
    EXPECT_EQ(encode(geo::Point{0.25, -1}), "[0.25,-1.0]");
    EXPECT_EQ(encode(geo::Size{3, 4.5}), "[3.0,4.5]");
    EXPECT_EQ(encode(geo::Rect{{1, 2}, {-3, 4}}), "[[1.0,2.0],[-3.0,4.0]]");
    const geo::Rect negative = decode<geo::Rect>("[[1,2],[-3,4]]");
    EXPECT_EQ(negative.size.width, -3);  // not standardized on reading
    EXPECT_EQ(decode<geo::Point>("[1,2,3]"), (geo::Point{1, 2}));
    // Dates are written as seconds from 2001-01-01 00:00 UTC, which is 978307200 in Unix time, so
    // half a second later is 0.5 and -1.5 reads as 978307198.5. Halves are exact in binary, which
    // makes exact comparison valid.
    EXPECT_EQ(encode(Date::fromUnixSeconds(978'307'200.5)), "0.5");
    EXPECT_EQ(decode<Date>("-1.5").unixSeconds(), 978'307'198.5);
    // A std::set iterates in sorted order, so the output does not depend on the order of
    // insertion.
    EXPECT_EQ(encode(std::set<std::string>{"b", "a"}), R"(["a","b"])");
}

}  // namespace
}  // namespace qv::json
