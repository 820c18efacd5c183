/*
 * Checks the gate record apart from any picture or model: its title, its valid ranges, its
 * equality and its JSON form. Fields supplies a valid set of values, and a test overrides just the
 * members it is about before fit() builds the record. Construction and decoding both accept values
 * out of range; valid() is the separate step that rejects them. The table-driven tests take their
 * names from their rows.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "main/keepsakes/dioramas/garden/GateFit.h"
#include "tests/main/keepsakes/dioramas/RecordCoding.h"

namespace qv {
namespace {

using test::rect;
// NaN compares false with every number, itself included, which the validity and equality tests
// below rely on.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A record's fields with valid defaults, so that a table row names only what it changes.
struct Fields {
    // Members must stay in this order, because the designated initialisers in the tables have to
    // follow the order of declaration.
    geo::Rect bounds = rect(0.2, 0.1, 0.6, 0.8);
    double spacing = 0.6;
    double diameter = 0.06;
    // Also meets the rule that ties pitch to thickness: 0.15 is greater than 1.6 x 0.05 = 0.08.
    double pitch = 0.15;
    double thickness = 0.05;
    double height = 0.9;
    std::int64_t paint = 0xC0392B;
    // Absent is a third state beside true and false, and both equality and the JSON form depend on
    // it.
    std::optional<bool> wood = std::nullopt;
    std::optional<bool> medallions = std::nullopt;

    GateFit fit() const {
        // Passed by position: five neighbouring doubles would swap without a compile error.
        return {bounds, spacing, diameter, pitch, thickness, height, paint, wood, medallions};
    }
};

TEST(GateFit, TitleIsTheSameForEveryRecord) {
    EXPECT_EQ(Fields{}.fit().title(), "Torii gate");
    // An invalid record still has its title. The extra parentheses keep the preprocessor from
    // splitting the macro argument at the commas inside the braces.
    EXPECT_EQ((Fields{.spacing = nan, .paint = -1, .wood = true}.fit().title()), "Torii gate");
}

struct ValidityCase {
    // Becomes part of the test's name, so it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    Fields fields;
    bool valid;
};

class GateValidity : public testing::TestWithParam<ValidityCase> {};

// A range test that accepts what lies inside fails NaN by itself; one that rejects what lies below
// or above would let it through.
TEST_P(GateValidity, RangesAreInclusiveAndNaNFails) {
    EXPECT_EQ(GetParam().fields.fit().valid(), GetParam().valid);
}

// Each failing row breaks one rule alone. A pitch of 0.089 is still above 1.6 x 0.05, and 0.15 is
// still above 1.6 x 0.091 = 0.1456, so those rows fail by range and not by the pitch rule. The
// edge rows reach 1.1, past the unit square: 0.5 + 0.6 across and 0.3 + 0.8 down.
INSTANTIATE_TEST_SUITE_P(
    Ranges, GateValidity,
    testing::Values(
        ValidityCase{"lowEnds",
                     {.bounds = rect(0, 0, 1, 1),
                      .spacing = 0.42,
                      .diameter = 0.025,
                      .pitch = 0.09,
                      .thickness = 0.02,
                      .height = 0.55,
                      .paint = 0},
                     true},
        ValidityCase{"highEnds",
                     {.spacing = 0.8,
                      .diameter = 0.12,
                      .pitch = 0.23,
                      .thickness = 0.09,
                      .height = 1.2,
                      .paint = 0xFFFFFF},
                     true},
        ValidityCase{"flagsAreNotTested", {.wood = false, .medallions = true}, true},
        ValidityCase{"spacingLow", {.spacing = 0.41}, false},
        ValidityCase{"spacingHigh", {.spacing = 0.81}, false},
        ValidityCase{"diameterLow", {.diameter = 0.024}, false},
        ValidityCase{"diameterHigh", {.diameter = 0.121}, false},
        ValidityCase{"pitchLow", {.pitch = 0.089}, false},
        ValidityCase{"pitchHigh", {.pitch = 0.231}, false},
        ValidityCase{"thicknessLow", {.thickness = 0.019}, false},
        ValidityCase{"thicknessHigh", {.thickness = 0.091}, false},
        // 0.12 is not greater than 1.6 x 0.075, though both lie in their own ranges.
        ValidityCase{"pitchEqualTo16Thickness", {.pitch = 0.12, .thickness = 0.075}, false},
        ValidityCase{"pitchAbove16Thickness", {.pitch = 0.121, .thickness = 0.075}, true},
        ValidityCase{"heightHigh", {.height = 1.21}, false},
        ValidityCase{"heightLow", {.height = 0.549}, false},
        ValidityCase{"spacingNaN", {.spacing = nan}, false},
        ValidityCase{"diameterNaN", {.diameter = nan}, false},
        ValidityCase{"pitchNaN", {.pitch = nan}, false},
        ValidityCase{"thicknessNaN", {.thickness = nan}, false},
        ValidityCase{"heightNaN", {.height = nan}, false},
        ValidityCase{"paintPast24Bits", {.paint = 0x1000000}, false},
        ValidityCase{"paintNegative", {.paint = -1}, false},
        ValidityCase{"zeroWidth", {.bounds = rect(0.2, 0.1, 0, 0.8)}, false},
        ValidityCase{"zeroHeight", {.bounds = rect(0.2, 0.1, 0.6, 0)}, false},
        ValidityCase{"pastTheRightEdge", {.bounds = rect(0.5, 0.1, 0.6, 0.8)}, false},
        ValidityCase{"pastTheBottomEdge", {.bounds = rect(0.2, 0.3, 0.6, 0.8)}, false},
        ValidityCase{"boundsNaN", {.bounds = rect(0.2, nan, 0.6, 0.8)}, false}),
    [](const auto& info) { return info.param.name; });

TEST(GateFit, EqualityTellsAbsentFlagsFromFalse) {
    EXPECT_EQ(Fields{}.fit(), Fields{}.fit());
    // A painted gate without the flag and one with false are different records, even though they
    // build the same model.
    EXPECT_NE(Fields{.wood = false}.fit(), Fields{}.fit());
    EXPECT_NE(Fields{.medallions = false}.fit(), Fields{}.fit());
    EXPECT_EQ((Fields{.wood = true, .medallions = false}.fit()),
              (Fields{.wood = true, .medallions = false}.fit()));
    EXPECT_NE(Fields{.thickness = 0.051}.fit(), Fields{}.fit());
    EXPECT_NE(Fields{.paint = 1}.fit(), Fields{}.fit());
    const GateFit withNaN = Fields{.height = nan}.fit();
    // The same object on both sides: a shortcut that compared addresses first would wrongly call
    // it equal.
    EXPECT_NE(withNaN, withNaN);
}

TEST(GateFit, WritesNineMembersInOrderAndLeavesOutAbsentFlags) {
    // These bounds are exact binary fractions, so their decimal text is short and certain.
    const Fields painted{.bounds = rect(0.25, 0.125, 0.5, 0.75)};
    // Compares the whole text, so member order counts as well as the values. The paint is written
    // as a decimal number: 0xC0392B is 192 x 65536 + 57 x 256 + 43 = 12597547.
    EXPECT_EQ(json::encode(painted.fit()),
              R"({"bounds":[[0.25,0.125],[0.5,0.75]],"spacing":0.6,"diameter":0.06,)"
              R"("pitch":0.15,"thickness":0.05,"height":0.9,"paint":12597547})");
    Fields wooden = painted;
    wooden.wood = true;
    EXPECT_EQ(json::encode(wooden.fit()),
              R"({"bounds":[[0.25,0.125],[0.5,0.75]],"spacing":0.6,"diameter":0.06,)"
              R"("pitch":0.15,"thickness":0.05,"height":0.9,"paint":12597547,"wood":true})");
    // With this the loop covers a record with neither flag and one with both, the second of them
    // false.
    wooden.medallions = false;
    for (const Fields& f : {painted, wooden}) test::expectRoundTrip(f.fit());
}

TEST(GateFit, ReadsNullFlagsAsAbsentWithoutTestingValidity) {
    // A spacing of 3 is far out of range and the colour key is unknown, yet neither stops the
    // decoding.
    const GateFit fit = json::decode<GateFit>(
        R"({"bounds": [[0, 0], [1, 1]], "spacing": 3, "diameter": 0.06, "pitch": 0.15,
            "thickness": 0.05, "height": 0.9, "paint": 5, "wood": null, "medallions": true,
            "colour": "red"})");
    EXPECT_EQ(fit, GateFit(rect(0, 0, 1, 1), 3, 0.06, 0.15, 0.05, 0.9, 5, std::nullopt, true));
    EXPECT_FALSE(fit.valid());
}

class GateDecodingFailure : public testing::TestWithParam<test::Failure> {};

TEST_P(GateDecodingFailure, NamesTheMember) {
    test::expectFailure<GateFit>(GetParam());
}

// Several rows end at the member at fault, so they also fix the reading order: the row with pitch
// as text has no thickness, and must fail on pitch first. A missing key, a null, a wrong type and
// a fraction where an integer is due each give a different kind of error. Null is an error for
// spacing, though it is accepted for the optional wood flag.
INSTANTIATE_TEST_SUITE_P(
    Members, GateDecodingFailure,
    testing::Values(test::Failure{"noBounds", R"({"spacing": 0.6})", json::Error::Kind::keyNotFound,
                                  "bounds"},
                    test::Failure{"noHeight",
                                  R"({"bounds": [[0, 0], [1, 1]], "spacing": 0.6, "diameter": 0.06,
                          "pitch": 0.15, "thickness": 0.05, "paint": 5})",
                                  json::Error::Kind::keyNotFound, "height"},
                    test::Failure{"pitchText",
                                  R"({"bounds": [[0, 0], [1, 1]], "spacing": 0.6, "diameter": 0.06,
                          "pitch": "0.15"})",
                                  json::Error::Kind::typeMismatch, "pitch"},
                    test::Failure{"paintFractional",
                                  R"({"bounds": [[0, 0], [1, 1]], "spacing": 0.6, "diameter": 0.06,
                          "pitch": 0.15, "thickness": 0.05, "height": 0.9, "paint": 0.5})",
                                  json::Error::Kind::dataCorrupted, "paint"},
                    test::Failure{"woodNumber",
                                  R"({"bounds": [[0, 0], [1, 1]], "spacing": 0.6, "diameter": 0.06,
                          "pitch": 0.15, "thickness": 0.05, "height": 0.9, "paint": 5,
                          "wood": 1})",
                                  json::Error::Kind::typeMismatch, "wood"},
                    test::Failure{"spacingNull", R"({"bounds": [[0, 0], [1, 1]], "spacing": null})",
                                  json::Error::Kind::valueNotFound, "spacing"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qv
