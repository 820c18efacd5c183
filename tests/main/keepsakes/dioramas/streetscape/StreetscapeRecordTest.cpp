/*
 * Tests how a streetscape record is checked, compared, and turned into JSON and back.
 * Fields::fit() builds a record without judging it, so even invalid ones can be handed to valid()
 * and to ==. Decoding is stricter: it reads the keys in order, stops at the first failure and also
 * refuses a record that reads but is not valid. Tables of cases drive the parameterized tests, and
 * the accept and reject tables take most of their JSON from record().
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "tests/main/keepsakes/dioramas/streetscape/StreetTestSupport.h"

namespace qv {
namespace {

using test::Fields;
using test::Structure;

// Every ordered comparison with NaN is false, so a check that only asks whether a value is below
// or above its limits would let it through. The nan cases require that it is refused.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct ValidityCase {
    const char* name;
    // Members that a case does not name keep their defaults, which describe a valid bridge, so a
    // case can break a single rule.
    Fields fields;
    bool valid;
};

class StreetValidityTest : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(StreetValidityTest, ChecksEveryRange) {
    EXPECT_EQ(GetParam().fields.fit().valid(), GetParam().valid);
}

// Touching the far edge counts as inside, and 0.5 + 0.5 and 0.25 + 0.75 are exact in binary, so
// rounding cannot blur that case. The negative width would span 0.1...0.6 if the rectangle were
// normalized first, yet it must fail. On a bridge, hasExhibit = false and bend = 0 are refused as
// well, because being present is what counts, not the value.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, StreetValidityTest,
    ::testing::Values(
        ValidityCase{"defaults", {}, true},
        // Bounds: finite, at least 0.04 a side, inside the unit square edges included.
        ValidityCase{"nanX", {.bounds = {{nan, 0.1}, {0.5, 0.5}}}, false},
        ValidityCase{"infiniteWidth", {.bounds = {{0, 0}, {inf, 0.5}}}, false},
        ValidityCase{"nanHeight", {.bounds = {{0, 0}, {0.5, nan}}}, false},
        ValidityCase{"width0039", {.bounds = {{0, 0}, {0.039, 0.5}}}, false},
        ValidityCase{"height0039", {.bounds = {{0, 0}, {0.5, 0.039}}}, false},
        ValidityCase{"smallest", {.bounds = {{0, 0}, {0.04, 0.04}}}, true},
        ValidityCase{"negativeWidth", {.bounds = {{0.6, 0}, {-0.5, 0.5}}}, false},
        ValidityCase{"reachesFarEdges", {.bounds = {{0.5, 0.25}, {0.5, 0.75}}}, true},
        ValidityCase{"wholePhoto", {.bounds = {{0, 0}, {1, 1}}}, true},
        ValidityCase{"leavesRight", {.bounds = {{0.75, 0.25}, {0.5, 0.5}}}, false},
        ValidityCase{"leavesTop", {.bounds = {{0.2, -0.01}, {0.5, 0.5}}}, false},
        // Paint: 0...0xFFFFFF.
        ValidityCase{"paintBlack", {.paint = 0}, true},
        ValidityCase{"paintWhite", {.paint = 0xFFFFFF}, true},
        ValidityCase{"paintNegative", {.paint = -1}, false},
        ValidityCase{"paintTooLarge", {.paint = 0x1000000}, false},
        // Skyline: exactly eight values 0...80.
        ValidityCase{"sevenBands", {.skyline = {1, 2, 3, 4, 5, 6, 7}}, false},
        ValidityCase{"nineBands", {.skyline = {1, 2, 3, 4, 5, 6, 7, 8, 9}}, false},
        ValidityCase{"noBands", {.skyline = {}}, false},
        ValidityCase{"band81", {.skyline = {0, 0, 0, 81, 0, 0, 0, 0}}, false},
        ValidityCase{"bandNegative", {.skyline = {0, 0, 0, 0, 0, 0, 0, -1}}, false},
        ValidityCase{"allZero", {.skyline = {0, 0, 0, 0, 0, 0, 0, 0}}, true},
        ValidityCase{"all80", {.skyline = {80, 80, 80, 80, 80, 80, 80, 80}}, true},
        // hasExhibit only on a crossing, whatever its value.
        ValidityCase{"exhibitOnBridge", {.hasExhibit = false}, false},
        ValidityCase{"exhibitFalseOnCrossing",
                     {.structure = Structure::crossing, .hasExhibit = false},
                     true},
        ValidityCase{
            "exhibitOnCrossing", {.structure = Structure::crossing, .hasExhibit = true}, true},
        // Rise: 0.04...4 in double.
        ValidityCase{"rise004", {.rise = 0.04}, true}, ValidityCase{"rise4", {.rise = 4}, true},
        ValidityCase{"rise0039", {.rise = 0.039}, false},
        ValidityCase{"rise40001", {.rise = 4.0001}, false},
        ValidityCase{"riseNaN", {.rise = nan}, false},
        // Bend: only on a track, |bend| ≤ 1.
        ValidityCase{"bendMinusOne", {.structure = Structure::track, .bend = -1}, true},
        ValidityCase{"bendOne", {.structure = Structure::track, .bend = 1}, true},
        ValidityCase{"bendTooFar", {.structure = Structure::track, .bend = 1.0001}, false},
        ValidityCase{"bendNaN", {.structure = Structure::track, .bend = nan}, false},
        ValidityCase{"trackWithoutBend", {.structure = Structure::track}, true},
        ValidityCase{"bendOnBridge", {.bend = 0}, false},
        ValidityCase{"bendOnStairs", {.structure = Structure::stairs, .bend = 0.5}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StreetColorTest, MeansTruncateAndPackUnmasked) {
    using Samples = std::vector<StreetscapeFit::Sample>;
    // The means 10.5, 20.5 and 30.5 are cut to 10, 20 and 30, which pack to 0x0A141E.
    EXPECT_EQ(StreetscapeFit::color(Samples{{10, 20, 31}, {11, 21, 30}}), 0x0A141E);
    // No samples give black, so the empty list must be handled apart from the division by the
    // count.
    EXPECT_EQ(StreetscapeFit::color(Samples{}), 0);
    EXPECT_EQ(StreetscapeFit::color(Samples{{255, 255, 255}}), 0xFFFFFF);
    // Each mean is 0.5 and is cut to 0; rounding up would give 0x010101.
    EXPECT_EQ(StreetscapeFit::color(Samples{{1, 1, 1}, {0, 0, 0}}), 0);
    // Sums beyond a byte and channels beyond 255 are not masked.
    EXPECT_EQ(StreetscapeFit::color(Samples(1000, {255, 0, 255})), 0xFF00FF);
    // A mean of 300 does not fit into green's eight bits: 300 << 8 is 0x012C00, so it spills into
    // red as 1.
    EXPECT_EQ(StreetscapeFit::color(Samples{{0, 300, 0}}), 300 << 8);
}

// --- JSON ---

TEST(StreetCodingTest, WritesTheTitleAndLeavesOutAbsentOptionals) {
    const auto fit = Fields{
        .structure = Structure::crossing,
        .bounds = {{0, 0.5}, {1, 0.25}},
        .paint = 5592405,
        .skyline = {10, 20, 30, 40, 50, 60, 70,
                    80}}.fit();
    // The text is compared whole, so it fixes the key order, bounds as a pair of origin and size,
    // and the decimal point on whole doubles such as 0.0. hasExhibit, rise and bend are left out,
    // not written as null.
    EXPECT_EQ(json::encode(fit),
              R"({"structure":"Gantry crossing","bounds":[[0.0,0.5],[1.0,0.25]],)"
              R"("paint":5592405,"skyline":[10,20,30,40,50,60,70,80]})");
}

TEST(StreetCodingTest, RoundTripsEqual) {
    for (const Fields& f : {
             // 1.0 / 3 and 0.1234567890123 come back equal only if enough digits are written.
             // hasExhibit = false must return as a present false, since an absent one compares
             // unequal. Each record here has to be valid, or decode would throw.
             Fields{},
             Fields{.structure = Structure::crossing, .hasExhibit = true, .rise = 2.3},
             Fields{.structure = Structure::crossing, .hasExhibit = false},
             Fields{.structure = Structure::track, .rise = 0.04, .bend = -1},
             Fields{.structure = Structure::sunsetSkyline,
             .bounds = {{0.1234567890123, 0.2}, {0.3, 0.4}},
             .skyline = {0, 80, 1, 79, 2, 78, 3, 77},
             .rise = 1.0 / 3},
         }) {
        const StreetscapeFit fit = f.fit();
        const std::string text = json::encode(fit);
        EXPECT_EQ(json::decode<StreetscapeFit>(text), fit) << text;
    }
}

TEST(StreetCodingTest, DecodesTheStoredForm) {
    // Whole numbers without a decimal point, such as the 0 and 1 in bounds, have to be read as
    // doubles too.
    const auto fit = json::decode<StreetscapeFit>(
        R"({"structure": "Rail bridge", "bounds": [[0, 0.5], [1, 0.3]], "paint": 5592405,
            "skyline": [10, 20, 30, 40, 50, 60, 70, 80], "rise": 0.8})");
    EXPECT_EQ(fit, (Fields{.structure = Structure::bridge,
                           .bounds = {{0, 0.5}, {1, 0.3}},
                           .paint = 5592405,
                           .skyline = {10, 20, 30, 40, 50, 60, 70, 80},
                           .rise = 0.8}
                        .fit()));
    EXPECT_FALSE(fit.hasExhibit());
    EXPECT_FALSE(fit.bend());
}

// A record around `extra`, which follows the required keys.
std::string record(const std::string& structure, const std::string& extra = "",
                   const std::string& skyline = "[10, 20, 30, 40, 50, 60, 70, 80]") {
    // The arguments are pasted in as raw text without escaping. A non-empty extra must begin with
    // its own comma because it follows straight after the skyline. skyline may be any JSON value,
    // which lets a reject case pass a bare 8.
    return R"({"structure": ")" + structure +
           R"(", "bounds": [[0, 0.5], [1, 0.3]], "paint": 5592405, "skyline": )" + skyline + extra +
           "}";
}

struct AcceptCase {
    const char* name;
    std::string json;
    Fields expected;
};

class StreetDecodeAcceptTest : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(StreetDecodeAcceptTest, Decodes) {
    // A copy, because GetParam() returns a const reference. The three members set below repeat
    // what record() writes by default and must change together with it; a case that sets one of
    // them in its expected value would have it overwritten here.
    Fields expected = GetParam().expected;
    expected.bounds = {{0, 0.5}, {1, 0.3}};
    expected.paint = 5592405;
    expected.skyline = {10, 20, 30, 40, 50, 60, 70, 80};
    EXPECT_EQ(json::decode<StreetscapeFit>(GetParam().json), expected.fit());
}

// nullOptionals names hasExhibit and bend on a bridge, where a present value is refused, so it
// passes only if null is read as absent. unknownKey shows that a key the record does not have is
// skipped, even when it holds an object.
INSTANTIATE_TEST_SUITE_P(
    Records, StreetDecodeAcceptTest,
    ::testing::Values(
        AcceptCase{"rise004", record("Rail bridge", R"(, "rise": 0.04)"), {.rise = 0.04}},
        AcceptCase{"rise4", record("Rail bridge", R"(, "rise": 4)"), {.rise = 4}},
        AcceptCase{"exhibitTrue",
                   record("Gantry crossing", R"(, "hasExhibit": true)"),
                   {.structure = Structure::crossing, .hasExhibit = true}},
        AcceptCase{"exhibitFalse",
                   record("Gantry crossing", R"(, "hasExhibit": false)"),
                   {.structure = Structure::crossing, .hasExhibit = false}},
        AcceptCase{"bendHalf",
                   record("Mountain railway", R"(, "bend": 0.5)"),
                   {.structure = Structure::track, .bend = 0.5}},
        AcceptCase{"bendMinusOne",
                   record("Mountain railway", R"(, "bend": -1)"),
                   {.structure = Structure::track, .bend = -1}},
        AcceptCase{"nullOptionals",
                   record("Rail bridge", R"(, "hasExhibit": null, "rise": null, "bend": null)"),
                   {}},
        AcceptCase{
            "unknownKey", record("Rail bridge", R"(, "title": "Rail bridge", "x": {})"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RejectCase {
    const char* name;
    std::string json;
    // A required key that is missing gives keyNotFound and one that holds null gives
    // valueNotFound, whereas the optional keys accept both.
    json::Error::Kind kind;
    // Records that read but are not valid report structure, whichever member is at fault: a paint
    // of −1 is expected there and not under paint.
    std::string path;
    std::string description;  // a part of it
};

class StreetDecodeRejectTest : public ::testing::TestWithParam<RejectCase> {};

TEST_P(StreetDecodeRejectTest, FailsWithItsKindPathAndText) {
    const RejectCase& c = GetParam();
    // If decode returns, FAIL() records the failure and leaves the test function. An exception of
    // another type is not caught here and is reported by the test framework.
    try {
        json::decode<StreetscapeFit>(c.json);
        FAIL() << "decoded";
    } catch (const json::Error& e) {
        EXPECT_EQ(e.kind(), c.kind) << e.what();
        EXPECT_EQ(json::pathText(e.path()), c.path) << e.what();
        EXPECT_NE(e.description().find(c.description), std::string::npos) << e.what();
    }
}

constexpr auto corrupted = json::Error::Kind::dataCorrupted;
// A wrong raw value and a failed validity check share the kind dataCorrupted and the path
// structure, so this text is what tells them apart.
const std::string invalid = "Invalid streetscape measurements";

// Some records carry two faults to show which is found first: noBounds also has a text for paint,
// yet the missing bounds are reported. A text for paint is a typeMismatch, while 1.5 is a number
// that does not fit an integer and counts as dataCorrupted. 16777216 is 0x1000000, one above the
// largest colour, and 0.5 + 0.6 = 1.1 passes the right edge.
INSTANTIATE_TEST_SUITE_P(
    Records, StreetDecodeRejectTest,
    ::testing::Values(
        // A case name or another letter case names no structure: the raw-value error, not the
        // validity text.
        RejectCase{"caseName", record("bridge"), corrupted, "structure", "raw value \"bridge\""},
        RejectCase{"letterCase", record("rail bridge"), corrupted, "structure",
                   "raw value \"rail bridge\""},
        RejectCase{"structureNull", R"({"structure": null})", json::Error::Kind::valueNotFound,
                   "structure", ""},
        RejectCase{"noStructure", R"({"bounds": [[0, 0], [1, 1]]})", json::Error::Kind::keyNotFound,
                   "structure", ""},
        // The keys are read in field order and the first failure ends it.
        RejectCase{"firstFailureWins", R"({"structure": "Nope", "paint": "red"})", corrupted,
                   "structure", "raw value \"Nope\""},
        RejectCase{"noBounds", R"({"structure": "Rail bridge", "paint": "red"})",
                   json::Error::Kind::keyNotFound, "bounds", ""},
        RejectCase{
            "paintText",
            R"({"structure": "Rail bridge", "bounds": [[0, 0.5], [1, 0.3]], "paint": "red"})",
            json::Error::Kind::typeMismatch, "paint", ""},
        RejectCase{"paintFraction",
                   R"({"structure": "Rail bridge", "bounds": [[0, 0.5], [1, 0.3]], "paint": 1.5})",
                   corrupted, "paint", ""},
        RejectCase{"skylineNotArray", record("Rail bridge", "", "8"),
                   json::Error::Kind::typeMismatch, "skyline", ""},
        RejectCase{"riseText", record("Rail bridge", R"(, "rise": "high")"),
                   json::Error::Kind::typeMismatch, "rise", ""},
        // Records that read but are not valid.
        RejectCase{"sevenBands", record("Rail bridge", "", "[1, 2, 3, 4, 5, 6, 7]"), corrupted,
                   "structure", invalid},
        RejectCase{"band81", record("Rail bridge", "", "[81, 2, 3, 4, 5, 6, 7, 8]"), corrupted,
                   "structure", invalid},
        RejectCase{"bandNegative", record("Rail bridge", "", "[1, 2, 3, 4, 5, 6, 7, -1]"),
                   corrupted, "structure", invalid},
        RejectCase{"paintNegative",
                   R"({"structure": "Rail bridge", "bounds": [[0, 0.5], [1, 0.3]], "paint": -1,
                       "skyline": [1, 2, 3, 4, 5, 6, 7, 8]})",
                   corrupted, "structure", invalid},
        RejectCase{"paintTooLarge",
                   R"({"structure": "Rail bridge", "bounds": [[0, 0.5], [1, 0.3]],
                       "paint": 16777216, "skyline": [1, 2, 3, 4, 5, 6, 7, 8]})",
                   corrupted, "structure", invalid},
        RejectCase{"narrow",
                   R"({"structure": "Rail bridge", "bounds": [[0, 0.5], [0.039, 0.3]],
                       "paint": 0, "skyline": [1, 2, 3, 4, 5, 6, 7, 8]})",
                   corrupted, "structure", invalid},
        RejectCase{"outsideThePhoto",
                   R"({"structure": "Rail bridge", "bounds": [[0.5, 0.5], [0.6, 0.3]],
                       "paint": 0, "skyline": [1, 2, 3, 4, 5, 6, 7, 8]})",
                   corrupted, "structure", invalid},
        RejectCase{"exhibitOnBridge", record("Rail bridge", R"(, "hasExhibit": false)"), corrupted,
                   "structure", invalid},
        RejectCase{"rise0039", record("Rail bridge", R"(, "rise": 0.039)"), corrupted, "structure",
                   invalid},
        RejectCase{"rise401", record("Rail bridge", R"(, "rise": 4.01)"), corrupted, "structure",
                   invalid},
        RejectCase{"bendOnStairs", record("Hillside stairs", R"(, "bend": 0.5)"), corrupted,
                   "structure", invalid}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Equality ---

struct EqualityCase {
    const char* name;
    Fields a, b;
    bool equal;
};

class StreetEqualityTest : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(StreetEqualityTest, ComparesEveryField) {
    // The result of == is itself compared with the expectation, so a case can ask for inequality.
    // Neither side has to be valid, as the cases with nine bands and with a NaN rise show.
    EXPECT_EQ(GetParam().a.fit() == GetParam().b.fit(), GetParam().equal);
}

// An absent optional differs from a present one even when that holds false or 0, so comparing
// values with a default filled in would fail here. NaN is unequal to itself, so two records built
// alike with a NaN rise are not equal.
INSTANTIATE_TEST_SUITE_P(
    Pairs, StreetEqualityTest,
    ::testing::Values(
        EqualityCase{"same", {.rise = 0.5}, {.rise = 0.5}, true},
        EqualityCase{"riseAbsentAgainstPresent", {}, {.rise = 0.5}, false},
        EqualityCase{"exhibitAbsentAgainstFalse",
                     {.structure = Structure::crossing},
                     {.structure = Structure::crossing, .hasExhibit = false},
                     false},
        EqualityCase{"bendAbsentAgainstZero",
                     {.structure = Structure::track},
                     {.structure = Structure::track, .bend = 0},
                     false},
        EqualityCase{"nanRise", {.rise = nan}, {.rise = nan}, false},
        EqualityCase{
            "structure", {.structure = Structure::lane}, {.structure = Structure::river}, false},
        EqualityCase{
            "bounds", {.bounds = {{0, 0.5}, {1, 0.3}}}, {.bounds = {{0, 0.5}, {1, 0.31}}}, false},
        EqualityCase{"paint", {.paint = 1}, {.paint = 2}, false},
        EqualityCase{"lastBand", {}, {.skyline = {40, 40, 40, 40, 40, 40, 40, 41}}, false},
        EqualityCase{"moreBands", {}, {.skyline = {40, 40, 40, 40, 40, 40, 40, 40, 40}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
