/*
 * Checks the record type PropFit from four sides: its title, the ranges valid() accepts, equality,
 * and its JSON form. Records are built through Fields, whose defaults are valid, so a row that
 * changes one field tests that field alone. The two parameterized suites take their rows from
 * tables: one compares valid() with an expected answer, the other passes bad JSON to a shared
 * helper together with the expected error kind and path. Decoding and validity are kept apart: a
 * record outside the ranges still decodes, and only valid() reports it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "main/keepsakes/dioramas/vista/PropFit.h"
#include "tests/main/keepsakes/dioramas/RecordCoding.h"

namespace qv {
namespace {

using Shape = PropFit::Shape;
using test::rect;
// NaN makes every ordered comparison false and is unequal to itself, so it exposes range checks
// written as "reject if below or above" and it makes a record differ from itself.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr auto mismatch = json::Error::Kind::typeMismatch;
constexpr auto missing = json::Error::Kind::keyNotFound;
constexpr auto corrupted = json::Error::Kind::dataCorrupted;

// A record's fields with valid defaults, so that a table row names only what it changes.
struct Fields {
    // Designated initializers must follow declaration order, so moving a field here breaks table
    // rows that name several fields.
    Shape shape = Shape::cap;
    geo::Rect bounds = rect(0.2, 0.1, 0.5, 0.6);
    std::int64_t paint = 0xC89628;
    std::int64_t trim = 0xE99313;
    double proportion = 0.5;
    std::optional<double> heightToWidth = 1.2;

    // Passes the fields by position; paint and trim share a type, so swapping them would still
    // compile.
    PropFit fit() const { return {shape, bounds, paint, trim, proportion, heightToWidth}; }
};

// Paint -5 and a NaN proportion make each record invalid, which shows that the title depends on
// the shape alone.
TEST(PropFit, TitleIsTheShapesRawValue) {
    const std::pair<Shape, const char*> titles[] = {
        {Shape::spheres, "Light installation"},
        {Shape::cap, "Festival hat"},
        {Shape::board, "Shop sign"},
        {Shape::tower, "Cableway tower"},
        {Shape::veranda, "Timber veranda"},
        {Shape::bench, "Window seat"},
    };
    for (const auto& [shape, title] : titles) {
        // The extra parentheses keep the commas inside the braces from being read as separators of
        // macro arguments.
        EXPECT_EQ((Fields{.shape = shape, .paint = -5, .proportion = nan}.fit().title()), title);
    }
}

struct ValidityCase {
    const char* name;
    Fields fields;
    bool valid;
};

class PropValidity : public testing::TestWithParam<ValidityCase> {};

// Each row gives one record and one answer, so a failure names the single range that moved.
TEST_P(PropValidity, RangesAreInclusiveAndNaNFails) {
    EXPECT_EQ(GetParam().fields.fit().valid(), GetParam().valid);
}

// The first two rows mix both ends: "lowEnds" has paint 0 and proportion 0.1 but trim 0xFFFFFF and
// ratio 2.5, and "highEnds" swaps them. Bounds are x, y, width, height within a unit square: 0.5 +
// 0.5 = 1 still fits, while 0.6 + 0.5 = 1.1 runs past the edge. The names become part of the test
// names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PropValidity,
    testing::Values(ValidityCase{"lowEnds",
                                 {.bounds = rect(0, 0, 1, 1),
                                  .paint = 0,
                                  .trim = 0xFFFFFF,
                                  .proportion = 0.1,
                                  .heightToWidth = 2.5},
                                 true},
                    ValidityCase{
                        "highEnds",
                        {.paint = 0xFFFFFF, .trim = 0, .proportion = 1, .heightToWidth = 0.2},
                        true},
                    ValidityCase{"noHeightToWidth", {.heightToWidth = std::nullopt}, true},
                    ValidityCase{"lowerRightQuarter", {.bounds = rect(0.5, 0.5, 0.5, 0.5)}, true},
                    ValidityCase{"proportionLow", {.proportion = 0.09}, false},
                    ValidityCase{"proportionHigh", {.proportion = 1.01}, false},
                    ValidityCase{"proportionNaN", {.proportion = nan}, false},
                    ValidityCase{"heightToWidthLow", {.heightToWidth = 0.19}, false},
                    ValidityCase{"heightToWidthHigh", {.heightToWidth = 2.51}, false},
                    ValidityCase{"heightToWidthNaN", {.heightToWidth = nan}, false},
                    ValidityCase{"paintPast24Bits", {.paint = 0x1000000}, false},
                    ValidityCase{"paintNegative", {.paint = -1}, false},
                    ValidityCase{"trimNegative", {.trim = -1}, false},
                    ValidityCase{"trimPast24Bits", {.trim = 0x1000000}, false},
                    ValidityCase{"zeroWidth", {.bounds = rect(0.2, 0.2, 0, 0.5)}, false},
                    ValidityCase{"zeroHeight", {.bounds = rect(0.2, 0.2, 0.5, 0)}, false},
                    ValidityCase{"pastTheRightEdge", {.bounds = rect(0.6, 0.2, 0.5, 0.5)}, false},
                    ValidityCase{"pastTheBottomEdge", {.bounds = rect(0.2, 0.6, 0.5, 0.5)}, false},
                    ValidityCase{"leftOfTheSquare", {.bounds = rect(-0.1, 0.2, 0.5, 0.5)}, false},
                    ValidityCase{"boundsNaN", {.bounds = rect(nan, 0.2, 0.5, 0.5)}, false}),
    [](const auto& info) { return info.param.name; });

// An absent ratio equals another absent one but no number. The bounds and trim rows differ by the
// smallest step written, 0.6 to 0.61 and 0x13 to 0x14 in the last byte.
TEST(PropFit, EqualityIsMemberwiseWithAbsentApart) {
    const Fields base;
    EXPECT_EQ(base.fit(), base.fit());
    EXPECT_NE((Fields{.heightToWidth = 1.0}.fit()), (Fields{.heightToWidth = std::nullopt}.fit()));
    EXPECT_EQ((Fields{.heightToWidth = std::nullopt}.fit()),
              (Fields{.heightToWidth = std::nullopt}.fit()));
    EXPECT_NE(base.fit(), (Fields{.shape = Shape::board}.fit()));
    EXPECT_NE(base.fit(), (Fields{.bounds = rect(0.2, 0.1, 0.5, 0.61)}.fit()));
    EXPECT_NE(base.fit(), (Fields{.trim = 0xE99314}.fit()));
    // Compares one object with itself, so a shortcut through the address, or a bytewise
    // comparison, would fail here.
    const PropFit withNaN = Fields{.proportion = nan}.fit();
    EXPECT_NE(withNaN, withNaN);
}

// The expected text fixes the member order and the nesting of bounds as origin, then size. The
// fractions are sums of powers of two, so they are exact in a double and print without rounding
// digits.
TEST(PropFit, WritesItsMembersInOrderAndLeavesOutAnAbsentRatio) {
    const Fields fields{.shape = Shape::tower,
                        .bounds = rect(0.25, 0.5, 0.375, 0.125),
                        .paint = 3,
                        .trim = 16,
                        .proportion = 0.75,
                        .heightToWidth = 1.5};
    EXPECT_EQ(json::encode(fields.fit()),
              R"({"shape":"Cableway tower","bounds":[[0.25,0.5],[0.375,0.125]],"paint":3,)"
              R"("trim":16,"proportion":0.75,"heightToWidth":1.5})");
    // The same record without its ratio must drop the whole member, not write null, although
    // reading accepts null as absent.
    Fields without = fields;
    without.heightToWidth = std::nullopt;
    EXPECT_EQ(json::encode(without.fit()),
              R"({"shape":"Cableway tower","bounds":[[0.25,0.5],[0.375,0.125]],"paint":3,)"
              R"("trim":16,"proportion":0.75})");
    test::expectRoundTrip(fields.fit());
    test::expectRoundTrip(without.fit());
}

// Width 2, paint -7 and proportion 9 are all out of range yet decode unchanged. The unknown
// "extra" is skipped, and null gives an absent ratio.
TEST(PropFit, ReadsTitlesNullAndUnknownMembersWithoutTestingValidity) {
    const PropFit fit = json::decode<PropFit>(
        R"({"shape": "Festival hat", "bounds": [[0, 0], [2, 1]], "paint": -7, "trim": 1,
            "proportion": 9, "heightToWidth": null, "extra": [1, 2]})");
    EXPECT_EQ(fit, PropFit(Shape::cap, rect(0, 0, 2, 1), -7, 1, 9, std::nullopt));
    EXPECT_FALSE(fit.valid());
}

class PropDecodingFailure : public testing::TestWithParam<test::Failure> {};

// The path matters as much as the kind, since it tells which member stopped the decoding.
TEST_P(PropDecodingFailure, NamesTheMember) {
    test::expectFailure<PropFit>(GetParam());
}

// Several rows lack later members too, so they also pin the reading order: the wrong-case title
// comes without bounds, yet the error names shape. Text where a number belongs is a type mismatch,
// whereas 1.5 for the integer paint counts as corrupted data. A flat bounds array fails at its
// first element, because 0 is not a pair.
INSTANTIATE_TEST_SUITE_P(
    Members, PropDecodingFailure,
    testing::Values(
        test::Failure{"caseNameIsNoTitle", R"({"shape": "cap", "bounds": [[0, 0], [1, 1]]})",
                      corrupted, "shape"},
        test::Failure{"titleInAnotherCase", R"({"shape": "festival hat"})", corrupted, "shape"},
        test::Failure{"noShape", R"({"bounds": [[0, 0], [1, 1]]})", missing, "shape"},
        test::Failure{"noBounds", R"({"shape": "Shop sign", "paint": 1})", missing, "bounds"},
        test::Failure{"boundsFlat", R"({"shape": "Shop sign", "bounds": [0, 0, 1, 1]})", mismatch,
                      "bounds[0]"},
        test::Failure{"paintFractional",
                      R"({"shape": "Shop sign", "bounds": [[0, 0], [1, 1]], "paint": 1.5})",
                      corrupted, "paint"},
        test::Failure{"trimText",
                      R"({"shape": "Shop sign", "bounds": [[0, 0], [1, 1]], "paint": 1,
                          "trim": "1"})",
                      mismatch, "trim"},
        test::Failure{"noProportion",
                      R"({"shape": "Shop sign", "bounds": [[0, 0], [1, 1]], "paint": 1,
                          "trim": 2})",
                      missing, "proportion"},
        test::Failure{"ratioText",
                      R"({"shape": "Shop sign", "bounds": [[0, 0], [1, 1]], "paint": 1,
                          "trim": 2, "proportion": 0.5, "heightToWidth": "1"})",
                      mismatch, "heightToWidth"},
        test::Failure{"notAnObject", R"(["Shop sign"])", mismatch, ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qv
