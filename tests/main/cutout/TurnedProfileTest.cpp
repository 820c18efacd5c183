/*
 * Tests a turned body, given by width, height, 33 radii and 32 colours, from its validity rules to
 * its outputs. One vase serves as the valid starting point; tests change single values of a fresh
 * copy or use it as it is. The outputs checked are a text recipe, a scene model with one band per
 * colour, and JSON. Validity guards the model but not decoding, so a decoded profile may still be
 * invalid.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "main/cutout/TurnedProfile.h"
#include "platform/scene/Geometry.h"

namespace qv {
namespace {

// A vase 40 × 96: wide at the foot, narrow at the neck.
TurnedProfile vase() {
    TurnedProfile p;
    p.width = 40;
    p.height = 96;
    // Radii fall from 40 to 8. There is one more radius than there are colours because each band
    // lies between two neighbouring radii.
    for (int i = 0; i < 33; ++i) p.radii.push_back(40 - i);
    // Every band gets its own colour, 0x102030 to 0x10204F, which lets the model test count bands
    // by colour.
    for (int i = 0; i < 32; ++i) p.colors.push_back(0x102030 + i);
    return p;
}

// One change to a fresh vase and whether the result is still valid. The name becomes part of the
// test name, so it may hold only letters, digits and underscores.
struct ValidityCase {
    const char* name;
    std::function<void(TurnedProfile&)> change;
    bool valid;
};

class TurnedProfileValidityTest : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(TurnedProfileValidityTest, Checks) {
    auto p = vase();
    GetParam().change(p);
    EXPECT_EQ(p.valid(), GetParam().valid);
    // An invalid profile must give no model instead of a distorted one.
    if (!GetParam().valid) {
        EXPECT_EQ(p.model(), nullptr);
    }
}

auto sizes(std::int64_t w, std::int64_t h) {
    return [w, h](TurnedProfile& p) {
        p.width = w;
        p.height = h;
        // Radii are cut down to the new width; otherwise a narrow size such as 14 would fail for
        // its radii, which start at 40, and not for the size under test.
        for (auto& r : p.radii) r = std::min(r, w);
    };
}

// Rows sit on both sides of a limit where they can. Height must stay below five times the width:
// for width 14, 69 passes and 70 fails. It must also exceed the width, so a square fails. A radius
// may equal the width, 40, but not pass it, and may not be zero.
INSTANTIATE_TEST_SUITE_P(
    Profiles, TurnedProfileValidityTest,
    ::testing::Values(
        ValidityCase{"asMeasured", [](TurnedProfile&) {}, true},
        ValidityCase{"narrowest", sizes(14, 69), true},
        ValidityCase{"fiveTimesAsTall", sizes(14, 70), false},
        ValidityCase{"square", sizes(14, 14), false},
        ValidityCase{"widthAboveHeight", sizes(60, 50), false},
        ValidityCase{"tallest", sizes(40, 192), true},
        ValidityCase{"tooTall", sizes(40, 193), false},
        ValidityCase{"tooWide", sizes(193, 194), false},
        ValidityCase{"tooNarrow", sizes(13, 50), false},
        ValidityCase{"tooShort", sizes(14, 47), false},
        ValidityCase{"radiusEqualsWidth", [](TurnedProfile& p) { p.radii[5] = 40; }, true},
        ValidityCase{"radiusAboveWidth", [](TurnedProfile& p) { p.radii[5] = 41; }, false},
        ValidityCase{"radiusZero", [](TurnedProfile& p) { p.radii[32] = 0; }, false},
        ValidityCase{"thirtyTwoRadii", [](TurnedProfile& p) { p.radii.pop_back(); }, false},
        ValidityCase{"thirtyFourRadii", [](TurnedProfile& p) { p.radii.push_back(3); }, false},
        ValidityCase{"white", [](TurnedProfile& p) { p.colors[0] = 0xFFFFFF; }, true},
        ValidityCase{"colourPastWhite", [](TurnedProfile& p) { p.colors[0] = 0x1000000; }, false},
        ValidityCase{"negativeColour", [](TurnedProfile& p) { p.colors[31] = -1; }, false},
        ValidityCase{"thirtyThreeColours", [](TurnedProfile& p) { p.colors.push_back(0); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TurnedProfileTest, RecipeWritesOneBandPerColour) {
    auto p = vase();
    // These two colours show that hex digits are lower case and padded to six places: 0x00000A
    // becomes 00000a.
    p.colors[0] = 0xABCDEF;
    p.colors[1] = 0x00000A;
    const std::string text = p.recipe();
    // W = 40, H = 96: y(k) = 6k, the first band starts at the centre of the bottom and the last
    // ends at the centre of the top.
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1)),
              "paint p0 abcdef\nturn p0 0 0 40 0 39 6");
    EXPECT_NE(text.find("\npaint p1 00000a\nturn p1 39 6 38 12\n"), std::string::npos);
    // The last band has colour 0x102030 + 31 = 0x10204f and runs from radius 9 at height 186 to
    // radius 8 at 192, then closes at the axis.
    EXPECT_TRUE(text.ends_with("\npaint p31 10204f\nturn p31 9 186 8 192 0 192"));
    // 32 bands of two lines each make 64 lines, and 63 line breaks mean that none follows the
    // last.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 63);
}

TEST(TurnedProfileTest, ModelIsThirtyTwoColouredBands) {
    const auto p = vase();
    const auto node = p.model();
    ASSERT_NE(node, nullptr);
    std::set<std::string> colours;
    int bands = 0;
    for (const auto& n : node->hierarchy()) {
        // Nodes without geometry only group others and are not counted as bands.
        if (!n->geometry()) continue;
        ++bands;
        const auto& m = *n->geometry()->firstMaterial();
        EXPECT_EQ(m.lightingModel, scene::LightingModel::blinn);
        const auto* c = m.diffuse.color();
        colours.insert(std::to_string(c->r) + "," + std::to_string(c->g) + "," +
                       std::to_string(c->b));
    }
    EXPECT_EQ(bands, 32);
    EXPECT_EQ(colours.size(), 32u);
    const auto box = node->boundingBox();
    // The model is twice the profile's height, 2 * 96 = 192, and stands on y = 0. Its reach along
    // z is the largest radius, 40.
    EXPECT_NEAR(box.max.y, 192, 1e-4);
    EXPECT_NEAR(box.min.y, 0, 1e-4);
    EXPECT_NEAR(box.max.z, 40, 1e-4);
}

TEST(TurnedProfileTest, JsonKeepsTheFieldOrderAndReadsBack) {
    TurnedProfile p = vase();
    const std::string text = json::encode(p);
    EXPECT_TRUE(text.starts_with("{\"width\":40,\"height\":96,\"radii\":[40,39,"));
    // Colours are written as decimal numbers: 0x102030 is 1056816.
    EXPECT_NE(text.find("],\"colors\":[1056816,"), std::string::npos);
    EXPECT_EQ(json::decode<TurnedProfile>(text), p);

    // Unknown keys are ignored; the invariants are the reader's business.
    const auto odd = json::decode<TurnedProfile>(
        R"({"extra":{"a":1},"colors":[1],"radii":[2,3],"height":10,"width":700})");
    EXPECT_EQ(odd.width, 700);
    EXPECT_EQ(odd.radii, (std::vector<std::int64_t>{2, 3}));
    EXPECT_FALSE(odd.valid());
    EXPECT_EQ(odd.model(), nullptr);
}

TEST(TurnedProfileTest, JsonNeedsEveryKeyWithIntegers) {
    const std::string full = json::encode(vase());
    for (const char* key : {"width", "height", "radii", "colors"}) {
        // Parsed anew for each key, so exactly one key is absent at a time.
        auto value = json::parse(full);
        value.erase(key);
        try {
            json::fromValue<TurnedProfile>(value);
            ADD_FAILURE() << key;
        } catch (const json::Error& e) {
            EXPECT_EQ(e.kind(), json::Error::Kind::keyNotFound) << key;
        }
    }
    // Neither a fraction nor a number in quotes is converted to an integer; both make decoding
    // throw.
    EXPECT_THROW(
        json::decode<TurnedProfile>(R"({"width":40.5,"height":96,"radii":[],"colors":[]})"),
        json::Error);
    EXPECT_THROW(
        json::decode<TurnedProfile>(R"({"width":40,"height":96,"radii":[1,"2"],"colors":[]})"),
        json::Error);
}

}  // namespace
}  // namespace qv
