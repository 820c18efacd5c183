/*
 * Checks the veranda and the lane, two structures made of the same kind of house with a body, a
 * gable mesh, ribbed roof slopes and windows. sizeOf recovers the half-width A and the top Hb from
 * the body box and checks them against the ridge, and several other expected positions follow from
 * these two. groupsOf picks out the houses, and the positions of their parts are local to the
 * house's group. Counts of nodes and parts catch pieces too many or too few, which the position
 * checks alone would not notice.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>

#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "tests/main/keepsakes/dioramas/streetscape/StreetTestSupport.h"

namespace qv {
namespace {

using test::beamEnds;
using test::boxes;
using test::boxOf;
using test::colorOf;
using test::emissionOf;
using test::Fields;
using test::finishOf;
using test::groupsOf;
using test::materialOf;
using test::nodesWhere;
using test::primitives;
using test::spheres;
using test::Structure;
using test::xs;
using ::testing::DoubleNear;
using ::testing::ElementsAre;

constexpr double pi = std::numbers::pi;

// The body, 2A wide and Hb − F high, centred halfway up; the ridge cap Hb + 0.156 up.
struct HouseSize {
    double A, Hb;
};

// F is the height at which the body starts: 0.31 for the veranda, whose house stands above its
// deck's stilts, and 0 for the shops. A wrong F shifts Hb and fails both the centre and the ridge
// check.
HouseSize sizeOf(const std::shared_ptr<scene::Node>& house, double F) {
    const auto body = nodesWhere(house, [](const scene::Node& n) {
        const auto* b = boxOf(n);
        // Depth and colour are tested together, and exactly one box in the house may match.
        return b && test::near(b->length, 0.32) && colorOf(n) == 0x773D25;
    });
    EXPECT_EQ(body.size(), 1u);
    const auto* box = boxOf(*body.at(0));
    // For the widest veranda the box is 1 wide and 0.37 high, which gives A = 0.5 and Hb = 0.37 +
    // 0.31 = 0.68, with the centre at (0.68 + 0.31) / 2 = 0.495.
    const HouseSize size{box->width / 2, box->height + F};
    EXPECT_NEAR(body[0]->position().y, (size.Hb + F) / 2, 1e-12);
    // The ridge cap reaches 0.08 past the body at either end, so finding it by this width confirms
    // A a second time.
    const auto ridge = boxes(house, 2 * size.A + 0.16, 0.048, 0.067);
    EXPECT_EQ(ridge.size(), 1u);
    EXPECT_NEAR(ridge.at(0)->position().y, size.Hb + 0.156, 1e-12);
    return size;
}

// --- Hillside veranda ---

struct VerandaCase {
    const char* name;
    Fields fields;
    // The expected values fit A = 0.35 + 0.15 × width. Without a rise Hb = 0.48 + 0.2 × width, so
    // width 0.04 gives 0.488. With a rise Hb = 0.52 + 0.32 × rise, and the rise counts up to 1.2
    // at most: 0.04 gives 0.5328, while 1.2 and 4 both give 0.904.
    double A, Hb;
};

class StreetVerandaTest : public ::testing::TestWithParam<VerandaCase> {};

TEST_P(StreetVerandaTest, HouseFollowsBoundsOrRise) {
    const VerandaCase& c = GetParam();
    auto fields = c.fields;
    fields.structure = Structure::veranda;
    const auto houses = groupsOf(fields.fit().model());
    ASSERT_EQ(houses.size(), 1u);
    EXPECT_EQ(houses[0]->position(), (geo::Vec3d{0, 0.11, -0.05}));
    const HouseSize size = sizeOf(houses[0], 0.31);
    EXPECT_NEAR(size.A, c.A, 1e-12);
    EXPECT_NEAR(size.Hb, c.Hb, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, StreetVerandaTest,
    ::testing::Values(
        VerandaCase{"widest", {.bounds = {{0, 0}, {1, 0.5}}}, 0.5, 0.68},
        VerandaCase{"narrowest", {.bounds = {{0, 0}, {0.04, 0.5}}}, 0.356, 0.488},
        VerandaCase{"riseAtCap", {.bounds = {{0, 0}, {1, 0.5}}, .rise = 1.2}, 0.5, 0.904},
        VerandaCase{"riseHigh", {.bounds = {{0, 0}, {0.5, 0.5}}, .rise = 4}, 0.425, 0.904},
        VerandaCase{"riseLow", {.bounds = {{0, 0}, {0.5, 0.5}}, .rise = 0.04}, 0.425, 0.5328}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StreetVerandaTest, CountsAndBothWindows) {
    const auto root = Fields{.structure = Structure::veranda}.fit().model();
    // 12 shrubs and the house after the plates; the house holds 93 house and 50 deck parts.
    EXPECT_EQ(root->hierarchy().size(), 1u + 3 + 156);
    ASSERT_EQ(root->childNodes().size(), 3u + 12 + 1);
    const auto house = root->childNodes()[15];
    EXPECT_EQ(house->childNodes().size(), 93u + 50);
    // The default region is 0.6 wide, so A is 0.44 and the two windows sit at x = -0.452 and
    // 0.452, just outside the end walls.
    const double A = 0.15 * 0.6 + 0.35;
    EXPECT_THAT(xs(boxes(house, 0.013, 0.188)),
                ElementsAre(DoubleNear(-(A + 0.012), 1e-12), DoubleNear(A + 0.012, 1e-12)));
    // 23 ribs a slope, both slopes 0.248 deep.
    EXPECT_EQ(test::primitives<scene::Cylinder>(house).size(), 46u);
    // A slope is the hypotenuse of a 0.13 drop over its depth, about 0.28 for a depth of 0.248. It
    // is centred halfway out, at 0.124 from the ridge line.
    for (const auto& slope : boxes(house, 2 * A + 0.1, 0.044, std::hypot(0.13, 0.248))) {
        EXPECT_NEAR(std::abs(slope->position().z), 0.124, 1e-12);
    }
}

TEST(StreetVerandaTest, HedgeAlternatesTallDarkShrubs) {
    const auto root = Fields{.structure = Structure::veranda}.fit().model();
    const auto shrubs = spheres(root, 0.114);
    const std::array<std::int64_t, 3> greens{0x44532C, 0x657537, 0x879240};
    ASSERT_EQ(shrubs.size(), 12u);
    for (std::size_t m = 0; m < shrubs.size(); ++m) {
        // Shrubs 0, 3, 6 and 9 are tall and take the first, darkest green. The row runs from x =
        // -0.54 to 0.098 × 11 - 0.54 = 0.538.
        const bool tall = m % 3 == 0;
        EXPECT_EQ(shrubs[m]->scale(), (geo::Vec3d{1, tall ? 1.13 : 0.76, 1})) << m;
        EXPECT_EQ(colorOf(*shrubs[m]), greens[m % 3]);
        EXPECT_NEAR(shrubs[m]->position().x, 0.098 * double(m) - 0.54, 1e-12);
        EXPECT_EQ(shrubs[m]->parent(), root);
    }
}

TEST(StreetVerandaTest, DeckStandsOnStiltsWithZigZagBraces) {
    const auto root = Fields{.structure = Structure::veranda}.fit().model();
    const auto house = groupsOf(root).at(0);
    EXPECT_EQ(boxes(house, 0.046, 0.27, 0.046).size(), 14u);
    EXPECT_EQ(boxes(house, 0.027, 0.13, 0.027).size(), 7u + 5);
    const auto deck = boxes(house, 1.17, 0.065, 0.69);
    ASSERT_EQ(deck.size(), 1u);
    EXPECT_EQ(finishOf(materialOf(*deck[0])), Finish::maple);
    // Six braces between neighbouring back stilts: k = −3 runs from high to low, the next
    // from low to high, and so on.
    const auto braces = boxes(house, 0.028, 0.028);
    ASSERT_EQ(braces.size(), 6u);
    for (int k = -3; k <= 2; ++k) {
        auto [left, right] = beamEnds(*braces[std::size_t(k + 3)]);
        // The ends are sorted by x, so the check does not depend on the direction in which a beam
        // was built.
        if (left.x > right.x) std::swap(left, right);
        // In C++ -3 % 2 is -1, so odd k must be told by "not 0" and never by "equal to 1". For k =
        // -3 the left end is at 0.254 and the right at 0.304 - 0.254 = 0.05, which is where the
        // brace of k = -2 starts.
        const double q = k % 2 == 0 ? 0.05 : 0.254;
        EXPECT_NEAR(left.x, 0.177 * k, 1e-6) << k;
        EXPECT_NEAR(right.x, 0.177 * (k + 1), 1e-6) << k;
        EXPECT_NEAR(left.y, q, 1e-6) << k;
        EXPECT_NEAR(right.y, 0.304 - q, 1e-6) << k;
        EXPECT_NEAR(left.z, -0.2, 1e-6);
        EXPECT_NEAR(right.z, -0.2, 1e-6);
    }
    // The side braces climb from the back stilt towards the front.
    const auto sideBraces = boxes(house, 0.034, 0.034);
    ASSERT_EQ(sideBraces.size(), 2u);
    const auto [from, to] = beamEnds(*sideBraces[0]);
    const geo::Vec3d lower = from.y < to.y ? from : to;
    EXPECT_NEAR(lower.z, -0.2, 1e-6);
    // This is the outermost stilt on the left, 3 × 0.177 from the middle.
    EXPECT_NEAR(lower.x, -0.531, 1e-6);
}

// --- Sunset shops ---

struct LaneCase {
    const char* name;
    Fields fields;
    // Without a rise the heights fit 0.21 + 0.006 × (80 - v), where v is the shop's band value: 80
    // gives 0.21 and 0 gives 0.69. With a rise they are 0.28 + t, where t is held at zero from
    // below and the height at 1.1 from above. In withRise, v = 24 gives (0.5 - 0.25) / 0.5 = 0.5
    // and so 0.78, v = 80 lies below the region and stays at 0.28, and v = 0 would give 1.28 but
    // stops at 1.1.
    std::array<double, 4> heights;  // back-left, back-right, front-left, front-right
};

class StreetLaneTest : public ::testing::TestWithParam<LaneCase> {};

TEST_P(StreetLaneTest, ShopsFollowTheirBands) {
    const LaneCase& c = GetParam();
    auto fields = c.fields;
    fields.structure = Structure::lane;
    const auto houses = groupsOf(fields.fit().model());
    ASSERT_EQ(houses.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const double Hb = sizeOf(houses[i], 0).Hb;
        EXPECT_NEAR(Hb, c.heights[i], 1e-12) << i;
        // The shopfront's depth is fixed and its height follows the body, so it is looked up
        // without a height and checked against 0.68 × Hb.
        const auto front = boxes(houses[i], 0.026, 0.23);
        ASSERT_EQ(front.size(), 1u);
        EXPECT_NEAR(boxOf(*front[0])->height, 0.68 * Hb, 1e-12);
    }
}

// Band values per shop: without rise the shops take bands 0, 7, 2, 5; with it 2, 5, 0, 7.
INSTANTIATE_TEST_SUITE_P(
    Heights, StreetLaneTest,
    ::testing::Values(
        LaneCase{"withoutRise",
                 {.skyline = {80, 1, 0, 3, 4, 40, 6, 60}},
                 {0.21, 0.006 * 20 + 0.21, 0.69, 0.006 * 40 + 0.21}},
        // maxY 0.5, height 0.5: t = (0.5 − v / 96) / 0.5 × rise.
        LaneCase{"withRise",
                 {.bounds = {{0, 0}, {1, 0.5}}, .skyline = {0, 1, 80, 3, 4, 24, 6, 48}, .rise = 1},
                 {0.28, 0.78, 1.1, 0.28}},
        // maxY 0.7, height 0.4: the region's top edge counts, not only its height.
        LaneCase{
            "withRiseBelowTheTop",
            {.bounds = {{0, 0.3}, {0.5, 0.4}}, .skyline = {0, 1, 48, 3, 4, 40, 6, 80}, .rise = 0.2},
            {0.28 + (0.7 - 0.5) / 0.4 * 0.2, 0.28 + (0.7 - 40.0 / 96) / 0.4 * 0.2,
             0.28 + 0.7 / 0.4 * 0.2, 0.28}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StreetLaneTest, FourShopsFaceTheLaneWithWindowsOnTheirOuterEnds) {
    const auto root = Fields{.structure = Structure::lane}.fit().model();
    // Four shops of 65 parts and a group node each make 264, and the nine flat boxes counted next
    // bring it to 273.
    EXPECT_EQ(root->hierarchy().size(), 1u + 3 + 273);
    EXPECT_EQ(boxes(root, 0.45, 0.014, 0.094).size(), 9u);
    const auto houses = groupsOf(root);
    ASSERT_EQ(houses.size(), 4u);
    const std::array<geo::Vec3d, 4> at{
        {{-0.41, 0.11, -0.22}, {0.41, 0.11, -0.22}, {-0.41, 0.11, 0.16}, {0.41, 0.11, 0.16}}};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& house = houses[i];
        EXPECT_EQ(house->position(), at[i]);
        EXPECT_EQ(house->childNodes().size(), 65u) << i;
        // Shops 0 and 2 stand at x = -0.41 and face +x, the other two face -x. Multiplying by
        // sigma lets one set of numbers serve both sides of the lane.
        const double sigma = i % 2 == 0 ? 1 : -1;
        // The shopfront, awning and sign face the lane; the one window is at the other end.
        EXPECT_THAT(xs(boxes(house, 0.026, 0.23)), ElementsAre(DoubleNear(0.16 * sigma, 1e-12)));
        EXPECT_THAT(xs(boxes(house, 0.11, 0.032, 0.33)),
                    ElementsAre(DoubleNear(0.2 * sigma, 1e-12)));
        // A shop's A is 0.16, so this is the same 0.012 beyond the end wall as on the veranda. A
        // second window would break the match, because ElementsAre also fixes the count.
        EXPECT_THAT(xs(boxes(house, 0.013, 0.188)), ElementsAre(DoubleNear(-0.172 * sigma, 1e-12)));
        EXPECT_EQ(boxes(house, 0.031, 0.016, 0.053).size(), 3u);
        // Nine ribs a slope; the slope towards the other pair is 0.168 deep.
        EXPECT_EQ(test::primitives<scene::Cylinder>(house).size(), 18u);
        // The back pair turns its shallow slope to +z and the front pair to -z, so the shallow
        // slopes look at each other.
        const double facing = i < 2 ? 1 : -1;
        const auto shallow = boxes(house, 0.42, 0.044, std::hypot(0.13, 0.168));
        const auto deep = boxes(house, 0.42, 0.044, std::hypot(0.13, 0.248));
        ASSERT_EQ(shallow.size(), 1u);
        ASSERT_EQ(deep.size(), 1u);
        EXPECT_NEAR(shallow[0]->position().z, 0.084 * facing, 1e-12);
        EXPECT_NEAR(deep[0]->position().z, -0.124 * facing, 1e-12);
        // Both slopes drop by 0.13, so the shallower one is the steeper: about 37.7 degrees
        // against 27.7 for the deep one.
        EXPECT_NEAR(shallow[0]->eulerAngles().x, facing * std::atan(0.13 / 0.168), 1e-12);
    }
}

TEST(StreetLaneTest, RoofRibsLieAlongTheirSlope) {
    const auto house = groupsOf(Fields{.structure = Structure::lane}.fit().model()).at(0);
    const auto ribs = test::primitives<scene::Cylinder>(house);
    ASSERT_EQ(ribs.size(), 18u);
    for (std::size_t n = 0; n < ribs.size(); ++n) {
        // The ribs come in two runs of nine, first those of the slope at -z and then those at +z.
        // r carries that sign through the checks below.
        const int r = n < 9 ? -1 : 1;
        const double w = r == 1 ? 0.168 : 0.248;  // the back pair faces the lane at +z
        const double phi = std::atan(0.13 / w);
        // A cylinder's axis is its y axis. The quarter turn lays it along z, and r × φ then tilts
        // it to the slope.
        EXPECT_NEAR(ribs[n]->eulerAngles().x, r * phi + pi / 2, 1e-12);
        // The cast comes before the subtraction because n % 9 is unsigned and 0 - 4 would wrap to
        // a huge number. The ribs run from -0.195 to 0.195, which is 0.035 past the walls.
        EXPECT_NEAR(ribs[n]->position().x, (int(n % 9) - 4) * (0.16 + 0.035) / 4, 1e-12);
        EXPECT_NEAR(ribs[n]->position().z, (0.5 * w + 0.009) * r, 1e-12);
        // The rib's axis falls from the ridge towards its eave, φ below the level.
        const geo::Vec3d axis = ribs[n]->orientation().act(geo::Vec3d{0, 1, 0});
        // The turned axis is (0, -r sin φ, cos φ). Multiplying -y by r removes the sign, so atan2
        // returns φ for both slopes.
        EXPECT_NEAR(std::atan2(-axis.y * r, axis.z), phi, 1e-9);
    }
}

TEST(StreetHousesTest, OneGableMeshPerHouseInItsCornerOrder) {
    for (Structure s : {Structure::veranda, Structure::lane}) {
        const auto root = Fields{.structure = s}.fit().model();
        for (const auto& house : groupsOf(root)) {
            const auto meshes = test::primitives<scene::Mesh>(house);
            ASSERT_EQ(meshes.size(), 1u);
            EXPECT_EQ(colorOf(*meshes[0]), 0xE2BD8E);
            const auto* mesh = meshes[0]->geometry()->as<scene::Mesh>();
            const auto* v = mesh->source(scene::Semantic::vertex);
            // Two ends of two triangles with three corners each, with no corner shared between
            // triangles.
            ASSERT_EQ(v->vectorCount(), 12u);
            // Both ends: (first, second, third), (first, third, fourth) at x = −A, then +A.
            const auto [A, Hb] = sizeOf(house, s == Structure::veranda ? 0.31 : 0);
            for (int end = 0; end < 2; ++end) {
                const double x = end == 0 ? -A : A;
                // The lower corners meet the front and back of the 0.32 deep body. The upper edge
                // is 0.036 wide and not a point, so an end is a quad and needs two triangles.
                const std::array<geo::Vec3d, 4> c{{{x, Hb, -0.16},
                                                   {x, Hb, 0.16},
                                                   {x, Hb + 0.125, 0.018},
                                                   {x, Hb + 0.125, -0.018}}};
                // The same order is used at both ends, so the two faces are wound the same way and
                // only one of them faces outwards. They rely on double-sided materials to be seen
                // from outside at both ends.
                const std::array<geo::Vec3d, 6> expected{c[0], c[1], c[2], c[0], c[2], c[3]};
                for (std::size_t k = 0; k < 6; ++k) {
                    const geo::Vec3f got = v->vec3(std::size_t(6 * end) + k);
                    // The vertices are stored as floats, hence 1e-6 here where positions held as
                    // doubles get 1e-12.
                    EXPECT_NEAR(got.x, expected[k].x, 1e-6);
                    EXPECT_NEAR(got.y, expected[k].y, 1e-6);
                    EXPECT_NEAR(got.z, expected[k].z, 1e-6);
                }
            }
        }
    }
}

TEST(StreetHousesTest, OnlyTheShopfrontsPanesAndPanelsGlow) {
    // Expected number of surfaces for each glow colour. The lane's numbers are for four shops, so
    // one shop has one, one and two of them.
    const std::map<Structure, std::map<std::int64_t, int>> glowing{
        {Structure::veranda, {{0x482004, 2}, {0x4F2306, 2}}},
        {Structure::lane, {{0x532102, 4}, {0x482004, 4}, {0x4F2306, 8}}},
    };
    for (const auto& [structure, expected] : glowing) {
        // The paint is the body's own colour, so the glowing surfaces differ from the body by
        // their emission and not by colour or finish.
        const auto root = Fields{.structure = structure, .paint = 0x773D25}.fit().model();
        std::map<std::int64_t, int> found;
        for (const auto& node : root->hierarchy()) {
            if (!node->geometry()) continue;
            const std::int64_t glow = emissionOf(*node);
            if (glow == 0) continue;
            ++found[glow];
            // The glowing surfaces take the paint and its finish, here the body's maple.
            EXPECT_EQ(colorOf(*node), 0x773D25);
            EXPECT_EQ(finishOf(materialOf(*node)), Finish::maple);
        }
        // The whole maps are compared, so a glow in an unlisted colour fails as surely as a wrong
        // count.
        EXPECT_EQ(found, expected);
    }
    // The lanterns are red but must not glow.
    const auto lanterns = spheres(Fields{.structure = Structure::lane}.fit().model(), 0.046);
    ASSERT_EQ(lanterns.size(), 4u);
    EXPECT_EQ(emissionOf(*lanterns[0]), 0);
    EXPECT_EQ(colorOf(*lanterns[0]), 0xF04225);
}

}  // namespace
}  // namespace qv
