/*
 * Checks MementoFit and TrailFit on their titles, validity, equality and JSON form. Memento
 * records are built from Fields, whose defaults make a valid record, so a test overrides just the
 * members it is about. Decoding and validity are separate steps here: out-of-range numbers decode
 * unchanged and are then turned down by valid(), while a missing or mistyped member makes decoding
 * itself fail at a named place.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "main/keepsakes/dioramas/garden/MementoFit.h"
#include "main/keepsakes/dioramas/garden/TrailFit.h"
#include "tests/main/keepsakes/dioramas/RecordCoding.h"

namespace qv {
namespace {

using Kind = MementoFit::Kind;
using test::rect;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Designated initializers must follow declaration order, so reordering these members breaks the
// cases that set several. fit() hands them to MementoFit by position.
struct Fields {
    Kind kind = Kind::plush;
    geo::Rect bounds = rect(0.2, 0.1, 0.5, 0.6);
    double aspect = 1.5;
    std::int64_t accent = 0xF4A6C0;

    MementoFit fit() const { return {kind, bounds, aspect, accent}; }
};

TEST(MementoFit, TitlesAreApartFromTheRawValues) {
    const std::tuple<Kind, const char*, const char*> kinds[] = {
        {Kind::cans, "cans", "Silver cans"},           {Kind::tag, "tag", "Shopping tag"},
        {Kind::menu, "menu", "Dinner menu"},           {Kind::plush, "plush", "Blossom plush"},
        {Kind::statue, "statue", "Crested sculpture"}, {Kind::lamp, "lamp", "Stained-glass lamp"},
    };
    for (const auto& [kind, raw, title] : kinds) {
        const MementoFit fit = Fields{.kind = kind}.fit();
        EXPECT_EQ(fit.title(), title);
        // The text before the raw value is 9 characters long and the closing quote adds one, hence
        // 10 plus the length: 14 characters for "cans".
        EXPECT_EQ(json::encode(fit).substr(0, 10 + std::string(raw).size()),
                  "{\"kind\":\"" + std::string(raw) + "\"");
    }
}

TEST(MementoFit, Validity) {
    struct Case {
        const char* name;
        Fields fields;
        bool valid;
    };
    // Both ends of a range are valid: aspect 0.5 to 3, accent 0 to 0xFFFFFF. Bounds need a width
    // above zero and must end within the unit square; in the right-edge row 0.6 + 0.5 gives 1.1.
    const Case cases[] = {
        {"low ends", {.bounds = rect(0, 0, 1, 1), .aspect = 0.5, .accent = 0}, true},
        {"high ends", {.aspect = 3, .accent = 0xFFFFFF}, true},
        {"aspect 0.49", {.aspect = 0.49}, false},
        {"aspect 3.01", {.aspect = 3.01}, false},
        {"aspect NaN", {.aspect = nan}, false},
        {"accent past 24 bits", {.accent = 0x1000000}, false},
        {"accent negative", {.accent = -1}, false},
        {"zero width", {.bounds = rect(0.2, 0.1, 0, 0.6)}, false},
        {"past the right edge", {.bounds = rect(0.6, 0.1, 0.5, 0.6)}, false},
        {"past the bottom edge", {.bounds = rect(0.2, 0.5, 0.5, 0.6)}, false},
        {"bounds NaN", {.bounds = rect(0.2, 0.1, 0.5, nan)}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fields.fit().valid(), c.valid) << c.name;
}

TEST(MementoFit, EqualityAndJSON) {
    EXPECT_EQ(Fields{}.fit(), Fields{}.fit());
    EXPECT_NE(Fields{.kind = Kind::cans}.fit(), Fields{}.fit());
    EXPECT_NE(Fields{.accent = 1}.fit(), Fields{}.fit());
    const MementoFit withNaN = Fields{.aspect = nan}.fit();
    // NaN differs from itself, so a record holding one is unequal even to the same object.
    EXPECT_NE(withNaN, withNaN);

    // Bounds are written as an origin pair and a size pair, the accent as a decimal number:
    // 0xF4A6C0 is 16033472.
    EXPECT_EQ(
        json::encode(Fields{.bounds = rect(0.25, 0.5, 0.5, 0.25)}.fit()),
        R"({"kind":"plush","bounds":[[0.25,0.5],[0.5,0.25]],"aspect":1.5,"accent":16033472})");
    for (const Kind kind : {Kind::cans, Kind::lamp})
        test::expectRoundTrip(Fields{.kind = kind}.fit());

    // Decoding ignores the unknown "x" and keeps an aspect above the limit of 3, so whoever
    // decodes a record has to ask valid() as well.
    const MementoFit odd = json::decode<MementoFit>(
        R"({"kind": "lamp", "bounds": [[0, 0], [1, 1]], "aspect": 9, "accent": 1, "x": 0})");
    EXPECT_EQ(odd, MementoFit(Kind::lamp, rect(0, 0, 1, 1), 9, 1));
    EXPECT_FALSE(odd.valid());
}

class MementoDecodingFailure : public testing::TestWithParam<test::Failure> {};

TEST_P(MementoDecodingFailure, NamesTheMember) {
    test::expectFailure<MementoFit>(GetParam());
}

// The cases also pin the reading order. The first two lack the other members but must fail at
// "kind", and the last lacks aspect and accent but must fail at "bounds[1]". The first field
// becomes the test's name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Members, MementoDecodingFailure,
    testing::Values(
        test::Failure{"titleIsNoRawValue", R"({"kind": "Silver cans"})",
                      json::Error::Kind::dataCorrupted, "kind"},
        test::Failure{"rawValueInAnotherCase", R"({"kind": "Cans"})",
                      json::Error::Kind::dataCorrupted, "kind"},
        test::Failure{"noAspect", R"({"kind": "cans", "bounds": [[0, 0], [1, 1]], "accent": 1})",
                      json::Error::Kind::keyNotFound, "aspect"},
        test::Failure{"noAccent", R"({"kind": "cans", "bounds": [[0, 0], [1, 1]], "aspect": 1})",
                      json::Error::Kind::keyNotFound, "accent"},
        test::Failure{"accentText",
                      R"({"kind": "cans", "bounds": [[0, 0], [1, 1]], "aspect": 1, "accent": "1"})",
                      json::Error::Kind::typeMismatch, "accent"},
        test::Failure{"boundsOfOnePair", R"({"kind": "cans", "bounds": [[0, 0]]})",
                      json::Error::Kind::valueNotFound, "bounds[1]"}),
    [](const auto& info) { return info.param.name; });

TEST(TrailFit, TitleAndValidity) {
    EXPECT_EQ(TrailFit(rect(0, 0, 0, 0), nan).title(), "Park trail");
    // The incline is a signed ratio with both ends included; the values just past 1 and -1 rule
    // out a rounding tolerance as small as 1e-7.
    const std::pair<double, bool> inclines[] = {
        {0, true}, {1, true}, {-1, true}, {1.0000001, false}, {-1.0000001, false}, {nan, false},
    };
    for (const auto& [incline, valid] : inclines)
        EXPECT_EQ(TrailFit(rect(0.1, 0.2, 0.5, 0.4), incline).valid(), valid) << incline;
    // The bounds are the measured-object wrapper's to test.
    EXPECT_TRUE(TrailFit(rect(0.8, 0.8, 2, -1), 0.5).valid());
}

TEST(TrailFit, EqualityAndJSON) {
    const TrailFit trail(rect(0.1, 0.2, 0.5, 0.4), 0.25);
    EXPECT_EQ(json::encode(trail), R"({"bounds":[[0.1,0.2],[0.5,0.4]],"incline":0.25})");
    EXPECT_EQ(json::encode(trail, json::Format::giftFile),
              R"({"bounds":[[0.1,0.2],[0.5,0.4]],"incline":0.25})");
    EXPECT_EQ(json::decode<TrailFit>(R"({"bounds":[[0.1,0.2],[0.5,0.4]],"incline":0.25})"), trail);
    EXPECT_NE(trail, TrailFit(rect(0.1, 0.2, 0.5, 0.41), 0.25));
    EXPECT_NE(trail, TrailFit(rect(0.1, 0.2, 0.5, 0.4), 0.5));
    const TrailFit withNaN(rect(0.1, 0.2, 0.5, 0.4), nan);
    EXPECT_NE(withNaN, withNaN);

    // The incline comes back as 3, not clamped to 1; valid() is what reports it.
    const TrailFit steep = json::decode<TrailFit>(R"({"bounds": [[0, 0], [1, 1]], "incline": 3})");
    EXPECT_EQ(steep.incline(), 3);
    EXPECT_FALSE(steep.valid());
    test::expectFailure<TrailFit>({"noIncline", R"({"bounds": [[0, 0], [1, 1]]})",
                                   json::Error::Kind::keyNotFound, "incline"});
    test::expectFailure<TrailFit>({"inclineText", R"({"bounds": [[0, 0], [1, 1]], "incline": "1"})",
                                   json::Error::Kind::typeMismatch, "incline"});
    test::expectFailure<TrailFit>(
        {"noBounds", R"({"incline": 0})", json::Error::Kind::keyNotFound, "bounds"});
}

}  // namespace
}  // namespace qv
