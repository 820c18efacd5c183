#include <gtest/gtest.h>

#include <set>
#include <string>

#include "main/core/SubjectPixels.h"
#include "main/keepsakes/objects/TurnedObject.h"
#include "main/core/TurnedProfile.h"
#include "platform/scene/Geometry.h"

namespace qv {
namespace {

// A vase 40 × 96: wide at the foot, narrow at the neck.
TurnedProfile vase() {
    TurnedProfile p;
    p.width = 40;
    p.height = 96;
    for (int i = 0; i < 33; ++i) p.radii.push_back(40 - i);
    for (int i = 0; i < 32; ++i) p.colors.push_back(0x102030 + i);
    return p;
}

struct ValidityCase {
    const char* name;
    std::function<void(TurnedProfile&)> change;
    bool valid;
};

// Names the case in test names and failure messages.
void PrintTo(const ValidityCase& c, std::ostream* os) {
    *os << c.name;
}

class TurnedProfileValidityTest : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(TurnedProfileValidityTest, Checks) {
    auto p = vase();
    GetParam().change(p);
    EXPECT_EQ(p.valid(), GetParam().valid);
    if (!GetParam().valid) {
        EXPECT_EQ(turnedModel(p), nullptr);
    }
}

auto sizes(std::int64_t w, std::int64_t h) {
    return [w, h](TurnedProfile& p) {
        p.width = w;
        p.height = h;
        for (auto& r : p.radii) r = std::min(r, w);
    };
}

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
    ::testing::PrintToStringParamName());

TEST(TurnedProfileTest, RecipeWritesOneBandPerColour) {
    auto p = vase();
    p.colors[0] = 0xABCDEF;
    p.colors[1] = 0x00000A;
    const std::string text = turnedRecipe(p);
    // W = 40, H = 96: y(k) = 6k, the first band starts at the centre of the bottom and the last
    // ends at the centre of the top.
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1)),
              "paint p0 abcdef\nturn p0 0 0 40 0 39 6");
    EXPECT_NE(text.find("\npaint p1 00000a\nturn p1 39 6 38 12\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\npaint p31 10204f\nturn p31 9 186 8 192 0 192"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 63);
}

TEST(TurnedProfileTest, ModelIsThirtyTwoColouredBands) {
    const auto p = vase();
    const auto node = turnedModel(p);
    ASSERT_NE(node, nullptr);
    std::set<std::string> colours;
    int bands = 0;
    for (const auto& n : node->hierarchy()) {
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
    EXPECT_NEAR(box.max.y, 192, 1e-4);
    EXPECT_NEAR(box.min.y, 0, 1e-4);
    EXPECT_NEAR(box.max.z, 40, 1e-4);
}

TEST(TurnedProfileTest, JsonKeepsTheFieldOrderAndReadsBack) {
    TurnedProfile p = vase();
    const std::string text = json::encode(p);
    EXPECT_TRUE(text.starts_with("{\"width\":40,\"height\":96,\"radii\":[40,39,"));
    EXPECT_NE(text.find("],\"colors\":[1056816,"), std::string::npos);
    EXPECT_EQ(json::decode<TurnedProfile>(text), p);

    // Unknown keys are ignored; the invariants are the reader's business.
    const auto odd = json::decode<TurnedProfile>(
        R"({"extra":{"a":1},"colors":[1],"radii":[2,3],"height":10,"width":700})");
    EXPECT_EQ(odd.width, 700);
    EXPECT_EQ(odd.radii, (std::vector<std::int64_t>{2, 3}));
    EXPECT_FALSE(odd.valid());
    EXPECT_EQ(turnedModel(odd), nullptr);
}

TEST(TurnedProfileTest, JsonNeedsEveryKeyWithIntegers) {
    const std::string full = json::encode(vase());
    for (const char* key : {"width", "height", "radii", "colors"}) {
        auto value = json::parse(full);
        value.erase(key);
        try {
            json::fromValue<TurnedProfile>(value);
            ADD_FAILURE() << key;
        } catch (const json::Error& e) {
            EXPECT_EQ(e.kind(), json::Error::Kind::keyNotFound) << key;
        }
    }
    EXPECT_THROW(
        json::decode<TurnedProfile>(R"({"width":40.5,"height":96,"radii":[],"colors":[]})"),
        json::Error);
    EXPECT_THROW(
        json::decode<TurnedProfile>(R"({"width":40,"height":96,"radii":[1,"2"],"colors":[]})"),
        json::Error);
}

// A cut-out of w × h pixels whose row y holds one opaque run centred in the picture, of the
// width `run(y)` gives, in a colour that depends on the column.
SubjectPixels cutout(
    int w, int h, const std::function<int(int)>& run,
    const std::function<std::array<std::uint8_t, 3>(int)>& colour = [](int) {
        return std::array<std::uint8_t, 3>{90, 60, 30};
    }) {
    SubjectPixels p;
    p.width = w;
    p.height = h;
    p.rgba.assign(std::size_t(4 * w * h), 0);
    for (int y = 0; y < h; ++y) {
        const int n = run(y), first = (w - n) / 2;
        for (int x = first; x < first + n; ++x) {
            auto* px = &p.rgba[std::size_t(4 * (y * w + x))];
            const auto c = colour(x);
            px[0] = c[0], px[1] = c[1], px[2] = c[2], px[3] = 255;
        }
    }
    return p;
}

// A bottle 40 wide and 96 high: a body the full width below the middle, a neck of 12 above.
int bottle(int y) {
    return y < 40 ? 12 : 40;
}

// The picture rows the 33 radii are read from, for a height of 96.
int scanned(int i) {
    return 95 - (95 * i) / 32;
}

TEST(TurnedProfileTest, DerivedFromAnUprightCutout) {
    const auto p = turnedProfile(cutout(40, 96, bottle));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 40);
    EXPECT_EQ(p->height, 96);
    ASSERT_EQ(p->radii.size(), 33u);
    ASSERT_EQ(p->colors.size(), 32u);
    for (int i = 0; i < 33; ++i) EXPECT_EQ(p->radii[std::size_t(i)], bottle(scanned(i))) << i;
    EXPECT_EQ(p->colors[0], 0x5A3C1E);
    EXPECT_TRUE(p->valid());
    EXPECT_NE(turnedModel(*p), nullptr);

    // Any form but bottles, or none, is not a turned object; neither is a wide or short one.
    auto dish = cutout(40, 96, bottle);
    dish.form = SubjectPixels::Form::roundDish;
    EXPECT_FALSE(turnedProfile(dish));
    auto bottles = cutout(40, 96, bottle);
    bottles.form = SubjectPixels::Form::bottles;
    EXPECT_TRUE(turnedProfile(bottles));
    EXPECT_FALSE(turnedProfile(cutout(47, 47, [](int y) { return y < 20 ? 12 : 47; })));
    EXPECT_FALSE(turnedProfile(cutout(30, 47, [](int y) { return y < 20 ? 8 : 30; })));
    // A byte short: not a valid shape.
    auto truncated = cutout(40, 96, bottle);
    truncated.rgba.pop_back();
    EXPECT_FALSE(turnedProfile(truncated));
}

TEST(TurnedProfileTest, OnlyTheScannedRowsMustBeOneRun) {
    // A hole in a scanned row: two runs, no profile.
    auto holed = cutout(40, 96, bottle);
    const int y = scanned(5);
    for (int x = 18; x < 22; ++x) holed.rgba[std::size_t(4 * (y * 40 + x) + 3)] = 0;
    EXPECT_FALSE(turnedProfile(holed));
    // The same hole in a row between the scanned ones changes nothing.
    auto between = cutout(40, 96, bottle);
    const int gap = scanned(5) - 1;
    ASSERT_NE(gap, scanned(6));
    for (int x = 18; x < 22; ++x) between.rgba[std::size_t(4 * (gap * 40 + x) + 3)] = 0;
    EXPECT_TRUE(turnedProfile(between));
    // A scanned row with nothing opaque.
    EXPECT_FALSE(turnedProfile(cutout(40, 96, [](int y) { return y == 95 ? 0 : bottle(y); })));
}

TEST(TurnedProfileTest, RunsMustBeCentred) {
    // Shifts the neck rows right by `shift` columns.
    const auto leaning = [](int w, int neck, int shift) {
        auto p = cutout(w, 96, [w, neck](int y) { return y < 40 ? neck : w; });
        for (int y = 0; y < 40; ++y) {
            auto* row = &p.rgba[std::size_t(4 * y * w)];
            std::vector<std::uint8_t> moved(std::size_t(4 * w), 0);
            for (int x = 0; x + shift < w; ++x)
                for (int c = 0; c < 4; ++c)
                    moved[std::size_t(4 * (x + shift) + c)] = row[4 * x + c];
            std::copy(moved.begin(), moved.end(), row);
        }
        return p;
    };
    // e = twice the shift: width 24 allows 2, width 36 allows 3 (36 / 12), width 20 allows 2.
    EXPECT_TRUE(turnedProfile(leaning(24, 8, 1)));
    EXPECT_FALSE(turnedProfile(leaning(24, 8, 2)));
    EXPECT_TRUE(turnedProfile(leaning(36, 12, 1)));
    EXPECT_FALSE(turnedProfile(leaning(36, 12, 2)));
    EXPECT_TRUE(turnedProfile(leaning(20, 6, 1)));
    EXPECT_FALSE(turnedProfile(leaning(20, 6, 2)));
    // An odd run in an even picture is off by one column: e = 1 passes.
    EXPECT_TRUE(turnedProfile(cutout(24, 96, [](int y) { return y < 40 ? 7 : 24; })));
}

TEST(TurnedProfileTest, ShapeTestNeedsABaseAndANeck) {
    // A cylinder fails the neck test; a base no wider than half the picture fails the base test.
    EXPECT_FALSE(turnedProfile(cutout(40, 96, [](int) { return 40; })));
    EXPECT_FALSE(turnedProfile(
        cutout(40, 96, [](int y) { return y >= scanned(3) ? 20 : (y < 40 ? 12 : 40); })));
    EXPECT_TRUE(turnedProfile(
        cutout(40, 96, [](int y) { return y >= scanned(3) ? 22 : (y < 40 ? 12 : 40); })));
    // Radius 27 must stay below 2W / 3 = 26.
    EXPECT_FALSE(turnedProfile(cutout(40, 96, [](int y) { return y < 40 ? 26 : 40; })));
    EXPECT_TRUE(turnedProfile(cutout(40, 96, [](int y) { return y < 40 ? 25 : 40; })));
}

TEST(TurnedProfileTest, BandColoursAreMediansOfTheRunsMiddle) {
    // Columns carry their index as red: a run of 4 (columns 18...21) keeps all four and takes
    // the value at index 2; a run of 10 (15...24) drops two at each end, median of 17...22.
    const auto byColumn = [](int x) {
        return std::array<std::uint8_t, 3>{std::uint8_t(x), std::uint8_t(100 - x), 7};
    };
    const auto p = turnedProfile(cutout(
        40, 96, [](int y) { return y < 40 ? 4 : 40; }, byColumn));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->colors[31], (20 << 16) | (81 << 8) | 7);  // row of radius 31 is in the neck
    // The full-width body: columns 8...31 after dropping 8 at each end; index 12 of 24 values
    // (green falls with the column, so its median comes from column 19).
    EXPECT_EQ(p->colors[0], (20 << 16) | (81 << 8) | 7);
    const auto q = turnedProfile(cutout(
        40, 96, [](int y) { return y < 40 ? 10 : 40; }, byColumn));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->colors[31], (20 << 16) | (81 << 8) | 7);
}

}  // namespace
}  // namespace qv
