/*
 * Checks the JSON coding of the four food records, MealFit, PlatterFit, TakeoutFit and DessertFit,
 * in both directions. The fixtures go through encode and decode and must compare equal, exact
 * strings pin the written keys and number forms, and a table of broken texts pins the error kind
 * and path of a failed decode. Decoding and validity are separate steps: decode refuses text it
 * cannot turn into fields, while ranges and counts are left to valid(), which a caller has to ask
 * afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "main/keepsakes/dioramas/food/DessertFit.h"
#include "main/keepsakes/dioramas/food/MealFit.h"
#include "main/keepsakes/dioramas/food/PlatterFit.h"
#include "main/keepsakes/dioramas/food/TakeoutFit.h"
#include "tests/main/keepsakes/dioramas/food/FoodTestSupport.h"

namespace qv {
namespace {

using Kind = json::Error::Kind;

// A third has no finite binary or decimal form, so equality after a round trip shows that doubles
// are written with enough digits.
const geo::Rect third{{1.0 / 3, 0.2}, {0.5, 0.4}};

// Mixes a tiny negative exponent, a repeating fraction and a black colour of 0, which must not be
// taken for a missing value.
const MealFit meal{third,
                   false,
                   {{.x = -0.3, .z = 0.1, .width = 0.4, .color = 0xE07860, .yaw = 0.2},
                    {.x = 1.0 / 3, .z = -1e-9, .width = 0.08, .color = 0, .yaw = -1.5}}};
const PlatterFit buns{PlatterFit::Kind::buns, third, 0xC8963C, 0.75,
                      std::vector<std::int64_t>{1, 2, 3, 4, 5, 0xFFFFFF}};
// Leaves the bun colours out, so the round trip must bring back an absent optional and not an
// empty list.
const PlatterFit pastry{PlatterFit::Kind::pastry, third, 0xDCA03C, 1.0 / 3};
const TakeoutFit takeout{TakeoutFit::Kind::fries, third, 12.0 / 22, 0xDC8C45};
// Profile and height are floats, so 1.0f / 3 must come back as the same float after passing
// through decimal text.
const DessertFit cone{
    third,    {0.1f, 1.0f / 3, 0.94f, 0.48f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
    1.2f,     0xC8B478,
    0xB4783C, {}};
// Two toppings are too few for a valid record, but coding doesn't look at that.
const DessertFit sundae{third,    {}, 0,
                        0xC8B478, 0,  {{0, 0.59f, 0.065f, 0xDC3C14}, {-0.25f, 1.0f / 3, 0.1f, 0}}};

// Relies on the record's own equality, so a fixture holding a NaN could not pass even if it were
// coded perfectly.
template <class T>
void expectRoundTrip(const T& fit) {
    // Both output formats have to be readable by the same decode call.
    for (const auto format : {json::Format::compact, json::Format::giftFile}) {
        const std::string text = json::encode(fit, format);
        EXPECT_EQ(json::decode<T>(text), fit) << text;
    }
}

TEST(FoodCodingTest, RecordsReadBackEqual) {
    expectRoundTrip(meal);
    // No portions at all: an empty array has to return as an empty array.
    expectRoundTrip(MealFit{third, true, {}});
    expectRoundTrip(buns);
    expectRoundTrip(pastry);
    expectRoundTrip(takeout);
    expectRoundTrip(cone);
    expectRoundTrip(sundae);
}

// Round trips would still pass if a key were renamed in the encoder and the decoder together.
// Comparing whole strings catches that, and also a change in key order or number form.
TEST(FoodCodingTest, WritesTheSystemsKeys) {
    const geo::Rect bounds{{0.25, 0.5}, {0.5, 0.25}};
    // Shows the two number forms side by side: the floating yaw of 0 is written as 0.0, the
    // integer colour as 255. The fractions are sums of powers of two, so their text is short and
    // exact.
    EXPECT_EQ(json::encode(MealFit{bounds, true, {{-0.5, 0.25, 0.125, 255, 0}}}),
              R"({"bounds":[[0.25,0.5],[0.5,0.25]],"grill":true,)"
              R"("portions":[{"x":-0.5,"z":0.25,"width":0.125,"color":255,"yaw":0.0}]})");
    // Without bun colours the key is left out altogether, not written as null.
    EXPECT_EQ(json::encode(PlatterFit{PlatterFit::Kind::takoyaki, bounds, 1, 0.5}),
              R"({"kind":"takoyaki","bounds":[[0.25,0.5],[0.5,0.25]],"accent":1,"depth":0.5})");
    EXPECT_EQ(json::encode(PlatterFit{PlatterFit::Kind::buns, bounds, 1, 0.5,
                                      std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}}),
              R"({"kind":"buns","bounds":[[0.25,0.5],[0.5,0.25]],"accent":1,"depth":0.5,)"
              R"("bunColors":[1,2,3,4,5,6]})");
    // Colours are plain decimal integers: 16777215 is 0xFFFFFF.
    EXPECT_EQ(json::encode(TakeoutFit{TakeoutFit::Kind::roe, bounds, 0.75, 16777215}),
              R"({"kind":"roe","bounds":[[0.25,0.5],[0.5,0.25]],"split":0.75,"accent":16777215})");
    // Floats from their own shortest text; empty arrays are written.
    EXPECT_EQ(json::encode(DessertFit{bounds, {}, 0, 7, 0, {{-0.25f, 0.59f, 0.065f, 9}}}),
              R"({"bounds":[[0.25,0.5],[0.5,0.25]],"profile":[],"height":0.0,"cream":7,)"
              R"("wafer":0,"toppings":[{"x":-0.25,"y":0.59,"radius":0.065,"color":9}]})");
    // A profile of one value is written as it stands; encoding does not check for twelve. Had 0.1f
    // been widened to double first, the text would be a longer number than 0.1.
    EXPECT_EQ(json::encode(DessertFit{bounds, {0.1f}, 1.2f, 7, 8, {}}),
              R"({"bounds":[[0.25,0.5],[0.5,0.25]],"profile":[0.1],"height":1.2,"cream":7,)"
              R"("wafer":8,"toppings":[]})");
}

// JSON has no NaN, so encoding has to fail and name the field, instead of producing text that no
// reader accepts.
TEST(FoodCodingTest, ANaNFieldIsNeverWritten) {
    const PlatterFit nanDepth{PlatterFit::Kind::pastry, third, 0,
                              std::numeric_limits<double>::quiet_NaN()};
    try {
        json::encode(nanDepth);
        // Reached only if nothing was thrown; without it a silent success would pass the test.
        FAIL() << "encoded";
    } catch (const json::Error& e) {
        EXPECT_EQ(e.kind(), Kind::invalidValue);
        EXPECT_EQ(json::pathText(e.path()), "depth");
    }
}

// Each record here has readable text, so decode must return it, and the question of ranges goes to
// valid().
TEST(FoodCodingTest, DecodingChecksNoRanges) {
    const std::string portion = R"({"x": 0, "z": 0, "width": 0.5, "color": 1, "yaw": 0})";
    std::string many;
    // Puts a comma before each portion but the first. Thirteen is one more than valid() allows.
    for (int k = 0; k < 13; ++k) many += (k ? "," : "") + portion;
    const auto thirteen = json::decode<MealFit>(
        R"({"bounds": [[0, 0], [1, 1]], "grill": false, "portions": [)" + many + "]}");
    EXPECT_EQ(thirteen.portions().size(), 13u);
    EXPECT_FALSE(thirteen.valid());
    // The colour 16777216 is one above 0xFFFFFF, and the width 0.07 is below the smallest allowed
    // 0.08; both still decode.
    EXPECT_FALSE(json::decode<MealFit>(
                     R"({"bounds": [[0, 0], [1, 1]], "grill": false, "portions": [
                         {"x": 0, "z": 0, "width": 0.5, "color": 16777216, "yaw": 0},
                         {"x": 0, "z": 0, "width": 0.07, "color": 1, "yaw": 0}]})")
                     .valid());

    // "bunColors" absent or null is absent; six colours on a tasting plate read but are
    // invalid, and so are five on buns.
    const std::string plate = R"("bounds": [[0, 0], [0.5, 0.5]], "accent": 1, "depth": 0.5)";
    EXPECT_FALSE(json::decode<PlatterFit>(R"({"kind": "tasting", )" + plate + "}").bunColors());
    const auto nullBuns =
        json::decode<PlatterFit>(R"({"kind": "tasting", "bunColors": null, )" + plate + "}");
    EXPECT_FALSE(nullBuns.bunColors());
    // Shows that the shared plate fields are valid in themselves, so the two refusals that follow
    // come from the bun colours. The colours stand before the bounds in these texts, so keys are
    // found by name and not by position.
    EXPECT_TRUE(nullBuns.valid());
    EXPECT_FALSE(json::decode<PlatterFit>(
                     R"({"kind": "tasting", "bunColors": [1, 2, 3, 4, 5, 6], )" + plate + "}")
                     .valid());
    EXPECT_FALSE(
        json::decode<PlatterFit>(R"({"kind": "buns", "bunColors": [1, 2, 3, 4, 5], )" + plate + "}")
            .valid());

    EXPECT_FALSE(json::decode<TakeoutFit>(
                     R"({"kind": "coffee", "bounds": [[0, 0], [1, 1]], "split": 0.8, "accent": 1})")
                     .valid());

    // A height of exactly 0.48 reads as 0.48f and is valid; toppings beside a profile, or
    // eleven widths, are not.
    const std::string twelve = "[0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5]";
    // Holds the fields the dessert texts below share; each adds its own height, profile and
    // toppings.
    const std::string cone = R"("bounds": [[0, 0], [1, 1]], "cream": 1, "wafer": 2)";
    // The float nearest to 0.48 is slightly less than the double 0.48, so a lower limit compared
    // in double would refuse this height.
    EXPECT_TRUE(json::decode<DessertFit>("{" + cone + R"(, "height": 0.48, "profile": )" + twelve +
                                         R"(, "toppings": []})")
                    .valid());
    const std::string topping = R"({"x": 0.2, "y": 0.5, "radius": 0.1, "color": 3})";
    const auto mixed = json::decode<DessertFit>("{" + cone + R"(, "height": 0, "profile": )" +
                                                twelve + R"(, "toppings": [)" + topping + "," +
                                                topping + "," + topping + "]}");
    EXPECT_FALSE(mixed.valid());
    // The title follows the toppings even in an invalid record that also carries a full profile.
    EXPECT_EQ(mixed.title(), "Sundae");
    // Five widths in the first piece of text and six in the second make eleven.
    EXPECT_FALSE(json::decode<DessertFit>("{" + cone +
                                          R"(, "height": 1, "profile": [0.5,0.5,0.5,0.5,0.5,)"
                                          R"(0.5,0.5,0.5,0.5,0.5,0.5], "toppings": []})")
                     .valid());
    // Unknown keys are ignored.
    EXPECT_EQ(json::decode<TakeoutFit>(
                  R"({"kind": "fries", "title": "x", "bounds": [[0.1, 0.2], [0.5, 0.4]],)"
                  R"( "split": 0.5, "accent": 1, "model": {}})"),
              (TakeoutFit{TakeoutFit::Kind::fries, {{0.1, 0.2}, {0.5, 0.4}}, 0.5, 1}));
}

// A decoding that must fail: its error kind and the coding path it names.
struct RejectCase {
    const char* name;
    // Hides the record type behind a common signature, so cases for all four records fit into one
    // table.
    std::function<void(const std::string&)> decode;
    std::string json;
    Kind kind;
    // Written as pathText() gives it, such as "portions[1].yaw"; empty when the top-level value
    // itself is at fault.
    std::string path;
};

template <class T>
std::function<void(const std::string&)> decoder() {
    // Drops the decoded record, because a reject case is only about the exception.
    return [](const std::string& text) { json::decode<T>(text); };
}

class FoodDecodeRejectTest : public ::testing::TestWithParam<RejectCase> {};

// An error of another type is not caught here, so it fails the test as well.
TEST_P(FoodDecodeRejectTest, FailsWithItsKindAndPath) {
    const RejectCase& c = GetParam();
    try {
        c.decode(c.json);
        FAIL() << "decoded";
    } catch (const json::Error& e) {
        // The error's text is added to both checks, since the case name alone doesn't tell which
        // field the decoder stopped at.
        EXPECT_EQ(e.kind(), c.kind) << e.what();
        EXPECT_EQ(json::pathText(e.path()), c.path) << e.what();
    }
}

// A complete, readable portion. Placed first in an array, it shows that the reported index is that
// of the broken element, 1 and not 0.
const std::string mealPortion = R"({"x": 0, "z": 0, "width": 0.5, "color": 1, "yaw": 0})";
const std::string unitBounds = R"("bounds": [[0, 0], [1, 1]])";

// The table separates four failures. A missing key is keyNotFound. A null where a value is needed
// is valueNotFound, and so is an array that ends early: bounds with one pair fail at "bounds[1]".
// A wrong JSON type is typeMismatch, and true does not pass for a height of 1. The right type with
// an unusable value is dataCorrupted: the colour 1.5, the wafer 1e30 beyond 64 bits, or an unknown
// kind, where "Takoyaki" fails because case counts. The path names the innermost element at fault.
INSTANTIATE_TEST_SUITE_P(
    Records, FoodDecodeRejectTest,
    ::testing::Values(
        RejectCase{"mealNotAnObject", decoder<MealFit>(), "[]", Kind::typeMismatch, ""},
        RejectCase{"mealWithoutBounds", decoder<MealFit>(), R"({"grill": true, "portions": []})",
                   Kind::keyNotFound, "bounds"},
        RejectCase{"mealGrillText", decoder<MealFit>(),
                   "{" + unitBounds + R"(, "grill": "yes", "portions": []})", Kind::typeMismatch,
                   "grill"},
        RejectCase{"mealWithoutPortions", decoder<MealFit>(),
                   "{" + unitBounds + R"(, "grill": true})", Kind::keyNotFound, "portions"},
        RejectCase{"mealPortionsNull", decoder<MealFit>(),
                   "{" + unitBounds + R"(, "grill": true, "portions": null})", Kind::valueNotFound,
                   "portions"},
        RejectCase{"portionWithoutYaw", decoder<MealFit>(),
                   "{" + unitBounds + R"(, "grill": true, "portions": [)" + mealPortion +
                       R"(, {"x": 0, "z": 0, "width": 0.5, "color": 1}]})",
                   Kind::keyNotFound, "portions[1].yaw"},
        RejectCase{"portionColorFraction", decoder<MealFit>(),
                   "{" + unitBounds + R"(, "grill": true, "portions": [)" +
                       R"({"x": 0, "z": 0, "width": 0.5, "color": 1.5, "yaw": 0}]})",
                   Kind::dataCorrupted, "portions[0].color"},
        RejectCase{"mealBoundsShort", decoder<MealFit>(),
                   R"({"bounds": [[0, 0]], "grill": true, "portions": []})", Kind::valueNotFound,
                   "bounds[1]"},
        RejectCase{"platterUnknownKind", decoder<PlatterFit>(),
                   R"({"kind": "sushi", "bounds": [[0, 0], [1, 1]], "accent": 1, "depth": 1})",
                   Kind::dataCorrupted, "kind"},
        RejectCase{"platterKindByTitle", decoder<PlatterFit>(),
                   R"({"kind": "Takoyaki", "bounds": [[0, 0], [1, 1]], "accent": 1, "depth": 1})",
                   Kind::dataCorrupted, "kind"},
        RejectCase{"platterKindNumber", decoder<PlatterFit>(),
                   R"({"kind": 4, "bounds": [[0, 0], [1, 1]], "accent": 1, "depth": 1})",
                   Kind::typeMismatch, "kind"},
        RejectCase{"platterWithoutDepth", decoder<PlatterFit>(),
                   R"({"kind": "buns", "bounds": [[0, 0], [1, 1]], "accent": 1})",
                   Kind::keyNotFound, "depth"},
        RejectCase{"platterBunColorsText", decoder<PlatterFit>(),
                   R"({"kind": "buns", "bounds": [[0, 0], [1, 1]], "accent": 1, "depth": 1,)"
                   R"( "bunColors": "red"})",
                   Kind::typeMismatch, "bunColors"},
        RejectCase{"platterBunColorNull", decoder<PlatterFit>(),
                   R"({"kind": "buns", "bounds": [[0, 0], [1, 1]], "accent": 1, "depth": 1,)"
                   R"( "bunColors": [1, null]})",
                   Kind::valueNotFound, "bunColors[1]"},
        RejectCase{"takeoutUnknownKind", decoder<TakeoutFit>(),
                   R"({"kind": "tea", "bounds": [[0, 0], [1, 1]], "split": 0.5, "accent": 1})",
                   Kind::dataCorrupted, "kind"},
        RejectCase{"takeoutWithoutAccent", decoder<TakeoutFit>(),
                   R"({"kind": "roe", "bounds": [[0, 0], [1, 1]], "split": 0.5})",
                   Kind::keyNotFound, "accent"},
        RejectCase{"takeoutSplitText", decoder<TakeoutFit>(),
                   R"({"kind": "roe", "bounds": [[0, 0], [1, 1]], "split": "half", "accent": 1})",
                   Kind::typeMismatch, "split"},
        RejectCase{"dessertWithoutToppings", decoder<DessertFit>(),
                   "{" + unitBounds + R"(, "profile": [], "height": 0, "cream": 1, "wafer": 0})",
                   Kind::keyNotFound, "toppings"},
        RejectCase{"dessertWithoutProfile", decoder<DessertFit>(),
                   "{" + unitBounds + R"(, "height": 0, "cream": 1, "wafer": 0, "toppings": []})",
                   Kind::keyNotFound, "profile"},
        RejectCase{"dessertProfileText", decoder<DessertFit>(),
                   "{" + unitBounds +
                       R"(, "profile": ["wide"], "height": 0, "cream": 1, "wafer": 0,)"
                       R"( "toppings": []})",
                   Kind::typeMismatch, "profile[0]"},
        RejectCase{
            "dessertHeightBool", decoder<DessertFit>(),
            "{" + unitBounds +
                R"(, "profile": [], "height": true, "cream": 1, "wafer": 0, "toppings": []})",
            Kind::typeMismatch, "height"},
        RejectCase{
            "dessertWaferTooLargeForInt64", decoder<DessertFit>(),
            "{" + unitBounds +
                R"(, "profile": [], "height": 0, "cream": 1, "wafer": 1e30, "toppings": []})",
            Kind::dataCorrupted, "wafer"},
        RejectCase{"toppingWithoutRadius", decoder<DessertFit>(),
                   "{" + unitBounds +
                       R"(, "profile": [], "height": 0, "cream": 1, "wafer": 0,)"
                       R"( "toppings": [{"x": 0, "y": 0, "color": 1}]})",
                   Kind::keyNotFound, "toppings[0].radius"},
        RejectCase{"toppingColorText", decoder<DessertFit>(),
                   "{" + unitBounds +
                       R"(, "profile": [], "height": 0, "cream": 1, "wafer": 0,)"
                       R"( "toppings": [{"x": 0, "y": 0, "radius": 0.1, "color": "red"}]})",
                   Kind::typeMismatch, "toppings[0].color"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
