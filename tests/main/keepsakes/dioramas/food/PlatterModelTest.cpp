/*
 * Builds PlatterFit records, turns them into scene trees with model() and checks the nodes'
 * places, shapes, colours and finishes. A valid record gives a root with the platter as first
 * child and its stand as second; an invalid one gives a bare root, so looking up children needs a
 * valid record. Parts are mostly found by index, which makes the order in which they are added
 * part of what is tested: a new or moved part shifts the numbers in that kind's test. The depth
 * suite covers all five kinds, and the later tests walk the parts of one kind at a time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "main/keepsakes/dioramas/food/PlatterFit.h"
#include "tests/main/keepsakes/dioramas/food/FoodModelSupport.h"

namespace qv {
namespace {

using test::boxOf;
using test::colorOf;
using test::finishOf;
using test::materialOf;
using test::primitive;
using test::PrintTo;
using Kind = PlatterFit::Kind;
using NodePtr = std::shared_ptr<scene::Node>;

constexpr double pi = std::numbers::pi;
// Differs from the fixed colours named in these tests, so a part found in it must have taken the
// record's accent.
constexpr std::int64_t accent = 0x3A2A28;
// One colour per bun, in the order the buns are added. A buns record with only five is invalid,
// and so is another kind that carries colours at all.
const std::vector<std::int64_t> bunColors{0xF0E0B0, 0xE8D4A8, 0xF4E8B8,
                                          0xE4D098, 0xEFE4B8, 0xE5D8A0};

// Gives a record that differs only in kind and depth. The colours go in for buns alone, because
// the other kinds must leave them empty to be valid.
PlatterFit platter(Kind kind, double depth = 0.75) {
    return {kind,
            {{0.2, 0.3}, {0.6, 0.4}},
            accent,
            depth,
            kind == Kind::buns ? std::optional{bunColors} : std::nullopt};
}

// The platter node, the root's first child.
NodePtr platterOf(const PlatterFit& fit) {
    // The fit must be valid, since front() on an empty child list is undefined. Returning a shared
    // pointer by value keeps the platter alive after the temporary root is gone.
    return fit.model()->childNodes().front();
}

TEST(PlatterModelTest, InvalidRecordsGiveTheirTitledRootAlone) {
    // One broken rule per record: a depth too small, a depth too large, five bun colours instead
    // of six, and colours on a kind that takes none.
    const PlatterFit invalid[] = {
        platter(Kind::tasting, 0.4),
        platter(Kind::pastry, 1.01),
        {Kind::buns, {{0.2, 0.3}, {0.6, 0.4}}, accent, 0.7, std::vector<std::int64_t>(5, 0xF0E0B0)},
        {Kind::bowls, {{0.2, 0.3}, {0.6, 0.4}}, accent, 0.7, bunColors},
    };
    for (const auto& fit : invalid) {
        // Checked first, so that a record which has become valid is reported as such and not as an
        // unexpected child.
        ASSERT_FALSE(fit.valid());
        const auto root = fit.model();
        EXPECT_EQ(root->name(), fit.title());
        EXPECT_TRUE(root->childNodes().empty());
    }
}

// The reach is measured on the platter before its depth scale, so twice this value is the unscaled
// depth from front to back.
struct DepthCase {
    const char* name;
    Kind kind;
    double front;  // the furthest forward any part of the kind reaches
};

class PlatterDepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(PlatterDepthTest, TheDepthIsClampedAroundTheKindsOwnReach) {
    const double f = GetParam().front;
    // For most kinds these depths fall below, inside and above the clamp range. The range moves
    // with the reach, though: bowls allow 0.4518 to 0.5522, so 0.5 passes unchanged there and 0.62
    // is already cut.
    for (const double depth : {0.5, 0.62, 1.0}) {
        const auto root = platter(GetParam().kind, depth).model();
        // The title must not depend on the depth, so the name is compared with that of a record at
        // the default depth.
        EXPECT_EQ(root->name(), platter(GetParam().kind).title());
        ASSERT_EQ(root->childNodes().size(), 2u);
        const auto& top = *root->childNodes()[0];
        const auto& stand = *root->childNodes()[1];
        // The bounding box is in the platter's own space, so the scale checked below does not
        // affect it.
        EXPECT_NEAR(top.boundingBox().max.z, f, 1e-6);

        // The requested depth may stretch or squeeze the platter by a tenth at most. For pastry,
        // with a reach of 0.39, the range is 0.702 to 0.858, so 0.5 and 0.62 both become 0.702 and
        // 1.0 becomes 0.858.
        const double d = std::clamp(depth, 1.8 * f, 2.2 * f);
        EXPECT_NEAR(top.scale().z, d / (2 * f), 1e-6) << depth;
        EXPECT_EQ(top.scale().x, 1);
        EXPECT_EQ(top.scale().y, 1);
        EXPECT_EQ(top.eulerAngles(), (geo::Vec3d{0.31, 0, 0}));
        // The tilt turns about the platter's centre and lowers the front edge by half the rise.
        // Lifting the centre by that same half leaves the front edge at 0.039.
        EXPECT_NEAR(top.position().y, 0.5 * d * std::sin(0.31) + 0.039, 1e-6);
        EXPECT_EQ(top.position().x, 0);
        EXPECT_EQ(top.position().z, 0);

        // The wedge runs along x under the platter, its high edge at the back, so its top follows
        // the platter's underside from front to back.
        const auto* wedge = primitive<scene::Shape>(stand);
        ASSERT_NE(wedge, nullptr);
        EXPECT_EQ(wedge->extrusionDepth, 1);
        EXPECT_EQ(wedge->chamferRadius, 0.008);
        // The quarter turn about y sends the outline's x axis to the root's negative z and the
        // extrusion to x. That is why the depth is read from the box's x extent below.
        EXPECT_EQ(stand.eulerAngles(), (geo::Vec3d{0, pi / 2, 0}));
        EXPECT_EQ(stand.position(), (geo::Vec3d{}));
        const auto b = stand.boundingBox();
        EXPECT_NEAR(b.max.x - b.min.x, d * std::cos(0.31), 1e-9);
        EXPECT_NEAR(b.max.y, d * std::sin(0.31) + 0.039, 1e-9);
        // Both edges are converted through scale, tilt and position together, so an error in one
        // of them shows here even if the values above agree with each other.
        EXPECT_NEAR(top.convertPosition({0, 0, f}, root.get()).y, 0.039, 1e-6);
        EXPECT_NEAR(top.convertPosition({0, 0, -f}, root.get()).y, 0.039 + d * std::sin(0.31),
                    1e-6);
        // The high corner at positive local x must land at negative z, the back. A turn the other
        // way would keep the same box and put the high edge in front.
        EXPECT_NEAR(stand.convertPosition({d * std::cos(0.31) / 2, b.max.y, 0}, root.get()).z,
                    -d * std::cos(0.31) / 2, 1e-9);
    }
}

// The printed form of each case becomes part of a test name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, PlatterDepthTest,
                         ::testing::Values(DepthCase{"tasting", Kind::tasting, 0.3},
                                           DepthCase{"takoyaki", Kind::takoyaki, 0.275},
                                           DepthCase{"pastry", Kind::pastry, 0.39},
                                           DepthCase{"bowls", Kind::bowls, 0.251},
                                           DepthCase{"buns", Kind::buns, 0.3565}),
                         ::testing::PrintToStringParamName());

TEST(PlatterModelTest, TheClampsGiveTheTastingPlateItsLimitScales) {
    // With a reach of 0.3 the range is 0.54 to 0.66. Depth 0.5 rises to 0.54, and 0.54 / 0.6 =
    // 0.9; depth 1.0 drops to 0.66, and 0.66 / 0.6 = 1.1.
    EXPECT_NEAR(platterOf(platter(Kind::tasting, 0.5))->scale().z, 0.9, 1e-12);
    EXPECT_NEAR(platterOf(platter(Kind::tasting, 1.0))->scale().z, 1.1, 1e-12);
}

TEST(PlatterModelTest, FinishesComeFromEachBuilder) {
    // The platter's parts are enamel; the stand maple of its own builder, whatever the kind.
    for (const Kind kind : {Kind::tasting, Kind::takoyaki, Kind::pastry}) {
        // These three kinds keep their parts directly under the platter. Bowls and buns group
        // theirs one level deeper, so their own tests check finishes there.
        const auto root = platter(kind).model();
        for (const auto& part : root->childNodes()[0]->childNodes())
            EXPECT_EQ(finishOf(materialOf(*part)), Finish::enamel);
        EXPECT_EQ(finishOf(materialOf(*root->childNodes()[1])), Finish::maple);
        EXPECT_EQ(colorOf(*root->childNodes()[1]), 0x875134);
        EXPECT_TRUE(materialOf(*root->childNodes()[1]).isDoubleSided);
    }
}

// --- Tasting plate, takoyaki, pastry ---

TEST(PlatterModelTest, TastingPlateHasNineSlatsAndADottedSlice) {
    const auto top = platterOf(platter(Kind::tasting));
    const auto& parts = top->childNodes();
    // Slats take indices 1 to 9, single parts 10 to 12 and the dots 13 to 24.
    ASSERT_EQ(parts.size(), 1u + 9 + 1 + 1 + 1 + 12);
    for (int k = 0; k < 9; ++k) {
        // The slats are centred on the plate: k = 0 gives -0.248, k = 4 gives 0 and k = 8 gives
        // 0.248.
        EXPECT_NEAR(parts[1 + k]->position().z, -0.248 + 0.062 * k, 1e-12);
        EXPECT_EQ(colorOf(*parts[1 + k]), 0x928579);
    }
    EXPECT_EQ(parts[10]->eulerAngles(), (geo::Vec3d{0, -0.45, 0}));
    EXPECT_EQ(colorOf(*parts[11]), accent);
    EXPECT_EQ(parts[11]->scale(), (geo::Vec3d{0.85, 0.36, 1.25}));
    EXPECT_EQ(parts[11]->eulerAngles(), (geo::Vec3d{0, 0.4, 0}));
    // The fold, a beam between its two points.
    const auto& fold = *parts[12];
    // A box's height runs along its local y, so the points half a height up and down are the
    // beam's ends. Checking both fixes its length, direction and place at once.
    const double half = boxOf(fold)->height / 2;
    EXPECT_TRUE(
        test::near(fold.transform().transformPoint({0, -half, 0}), {-0.16, 0.111, 0.08}, 1e-6));
    EXPECT_TRUE(
        test::near(fold.transform().transformPoint({0, half, 0}), {-0.119, 0.111, 0.18}, 1e-6));
    EXPECT_EQ(colorOf(fold), accent);
    EXPECT_NEAR(boxOf(fold)->width, 0.06, 1e-12);
    for (int k = 0; k < 12; ++k) {
        const auto& dot = parts[13 + k]->position();
        // The dots lie on a circle about x = -0.19, z = 0. Only the radius and height are checked,
        // not the spacing.
        EXPECT_NEAR(std::hypot(dot.x + 0.19, dot.z), 0.066, 1e-12);
        EXPECT_EQ(dot.y, 0.15);
    }
}

TEST(PlatterModelTest, TakoyakiStrokesTurnByTheBallsParity) {
    const auto top = platterOf(platter(Kind::takoyaki));
    const auto& parts = top->childNodes();
    // The tray, two walls and a skewer a side, then eight balls of eight parts each.
    ASSERT_EQ(parts.size(), 1u + 2 * 3 + 8 * 8);
    // Each side adds its two walls before its skewer, so the skewers are at 3 and 6 and the balls
    // start at 7.
    for (const std::size_t skewer : {3u, 6u}) EXPECT_EQ(colorOf(*parts[skewer]), 0xF4C379);
    for (int n = 0; n < 8; ++n) {
        const std::size_t ball = 7 + 8 * std::size_t(n);
        const auto& centre = parts[ball]->position();
        // Balls fill a row of four before the next row starts: n = 5 is the second ball of the
        // front row, at x = -0.117, z = 0.12.
        EXPECT_NEAR(centre.x, -0.351 + 0.234 * (n % 4), 1e-12);
        EXPECT_EQ(centre.z, n < 4 ? -0.12 : 0.12);
        EXPECT_EQ(parts[ball + 1]->scale(), (geo::Vec3d{1, 0.72, 1}));
        for (int d = -1; d <= 1; ++d) {
            // Strokes and flakes alternate after the ball's first two parts. One is added to d
            // before the cast, because a negative d would wrap round in an unsigned type.
            const auto& stroke = *parts[ball + 2 + 2 * std::size_t(d + 1)];
            const auto& flake = *parts[ball + 3 + 2 * std::size_t(d + 1)];
            EXPECT_EQ(colorOf(stroke), 0xFFEFB5);
            EXPECT_EQ(stroke.eulerAngles().y, n % 2 == 0 ? 0.38 : -0.38);
            EXPECT_NEAR(stroke.position().y, 0.27 - 0.012 * std::abs(d), 1e-15);
            EXPECT_EQ(colorOf(flake), accent);
            // The offset depends on n + d, so flakes vary from ball to ball yet come out the same
            // on each build. For n = 0, d = -1 it is about -0.0168.
            EXPECT_NEAR(flake.position().z - centre.z, 0.02 * std::sin(double(n + d)), 1e-15);
        }
    }
}

TEST(PlatterModelTest, PastryLayersShareOneOutlineUnderASugarSpiral) {
    const auto top = platterOf(platter(Kind::pastry));
    const auto& parts = top->childNodes();
    ASSERT_EQ(parts.size(), 2u + 4 + 56);
    const double ys[] = {0.104, 0.194, 0.278, 0.352}, depths[] = {0.15, 0.04, 0.14, 0.034};
    const std::int64_t colors[] = {accent, 0xFFEBC1, accent, 0xFFDC92};
    for (int i = 0; i < 4; ++i) {
        const auto& layer = *parts[2 + i];
        const auto* shape = primitive<scene::Shape>(layer);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->extrusionDepth, depths[i]);
        // The chamfer is a quarter of the layer's own depth, so the thin layers get a smaller one:
        // 0.15 gives 0.0375 and 0.04 gives 0.01.
        EXPECT_EQ(shape->chamferRadius, 0.25 * depths[i]);
        EXPECT_EQ(shape->path.flatness, 0.002);
        EXPECT_EQ(layer.position(), (geo::Vec3d{0, ys[i], 0}));
        EXPECT_EQ(colorOf(layer), colors[i]);
        // Laid flat with the straight edge at the front and the extrusion upright.
        EXPECT_TRUE(test::near(layer.transform().transformPoint({0.1, -0.29, depths[i] / 2}),
                               {0.1, ys[i] + depths[i] / 2, 0.29}, 1e-12));
    }
    // The first grain sits at the spiral's centre, x = -0.055, where the radius is zero.
    const auto& first = *parts[6];
    EXPECT_NEAR(first.position().x, -0.055, 1e-15);
    EXPECT_EQ(first.position().y, 0.365);
    EXPECT_EQ(first.position().z, 0);
    for (int t = 0; t < 56; ++t)
        EXPECT_EQ(colorOf(*parts[6 + std::size_t(t)]), t % 4 == 0 ? 0xC48644 : 0xFFF7DA) << t;
    // The last grain, t = 55, lies about 0.188 from the centre, just short of 0.19. Together with
    // the zero radius at t = 0 this fits a square-root spiral, which spreads grains evenly over
    // the area.
    EXPECT_NEAR(std::hypot(parts[61]->position().x + 0.055, parts[61]->position().z),
                0.19 * std::sqrt(55.0 / 56), 1e-12);
}

// --- Noodle sets and buns ---

TEST(PlatterModelTest, EachNoodleSetHoldsItsDishesAndTwoBowls) {
    // The list is copied, not bound by reference, because the platter it comes from is a temporary
    // that ends with this statement.
    const auto sets = platterOf(platter(Kind::bowls))->childNodes();
    ASSERT_EQ(sets.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        // The sign mirrors the second set. As it flips both x and z of the bowls below, one set is
        // the other turned half round.
        const double s = i == 0 ? -1 : 1;
        const auto& set = *sets[std::size_t(i)];
        EXPECT_EQ(set.position(), (geo::Vec3d{0.258 * s, 0, 0}));
        // The tray's faces, a rim, a side dish, three pickles, two chopsticks and two bowls.
        const auto& parts = set.childNodes();
        ASSERT_EQ(parts.size(), 10u);
        EXPECT_NE(primitive<scene::Mesh>(*parts[0]), nullptr);
        EXPECT_EQ(colorOf(*parts[0]), accent);
        EXPECT_EQ(
            test::kindsOf(parts, 1, 7),
            (std::vector<std::string>{"torus #372120", "cylinder #E8CB95", "box #BF2771",
                                      "box #FFD823", "box #FFD823", "box #FFDC96", "box #FFDC96"}));
        // The bowls are groups without geometry of their own, so they are skipped here and their
        // parts are checked in the loop below.
        for (const auto& part : parts)
            if (part->geometry()) {
                EXPECT_EQ(finishOf(materialOf(*part)), Finish::glaze);
            }
        for (const auto& [index, z, body] :
             {std::tuple{8u, -0.115 * s, 0xF9FBFF}, std::tuple{9u, 0.115 * s, 0x4B2219}}) {
            const auto& bowl = *parts[index];
            EXPECT_EQ(bowl.position(), (geo::Vec3d{0.035 * s, 0.04, z}));
            // Its two rings' faces, a rim, seven toppings and three garnish sticks.
            ASSERT_EQ(bowl.childNodes().size(), 13u);
            EXPECT_EQ(colorOf(*bowl.childNodes()[0]), body);
            EXPECT_NE(primitive<scene::Mesh>(*bowl.childNodes()[2]), nullptr);
            // Toppings start at index 3, and the first lies over the bowl's own origin.
            const auto& firstTopping = bowl.childNodes()[3]->position();
            EXPECT_EQ(firstTopping.x, 0);
            EXPECT_EQ(firstTopping.z, 0);
            for (const auto& part : bowl.childNodes())
                EXPECT_EQ(finishOf(materialOf(*part)), Finish::glaze);
        }
    }
}

TEST(PlatterModelTest, SixBunsStandInTwoRowsOfTheirColours) {
    const auto top = platterOf(platter(Kind::buns));
    const auto& parts = top->childNodes();
    // The tray, two walls with 23 + 15 ribs a side, six buns.
    ASSERT_EQ(parts.size(), 1u + 2 * (2 + 23 + 15) + 6);
    // Indices 0 to 80 are the tray, walls and ribs, all in one colour; the buns follow from 81.
    for (std::size_t i = 0; i < 81; ++i) EXPECT_EQ(colorOf(*parts[i]), 0xFFF9E9);
    EXPECT_TRUE(test::near(parts[81]->position(), {-0.312, 0.032, -0.157}, 1e-15));
    // Index 85 is the fifth bun, the middle of the second row, so this sample shows that a row of
    // three is filled before the next.
    EXPECT_TRUE(test::near(parts[85]->position(), {0, 0.032, 0.157}, 1e-15));
    EXPECT_TRUE(test::near(parts[86]->position(), {0.312, 0.032, 0.157}, 1e-15));
    for (std::size_t i = 0; i < 6; ++i) {
        const auto& bun = parts[81 + i]->childNodes();
        ASSERT_EQ(bun.size(), 2u + 13);
        EXPECT_EQ(colorOf(*bun[0]), 0xAD531A);
        EXPECT_EQ(colorOf(*bun[1]), bunColors[i]);
        int seeds = 0, rings = 0;
        for (std::size_t h = 0; h < 13; ++h) {
            const auto& topping = *bun[2 + h];
            if (primitive<scene::Torus>(topping)) {
                ++rings;
                // Rings may stand only at h = 0, 5 and 10. With the count of three below, each of
                // those places must hold one.
                EXPECT_EQ(h % 5, 0u);
                EXPECT_EQ(topping.eulerAngles(), (geo::Vec3d{0, 0, 0.21}));
            } else {
                ++seeds;
                EXPECT_EQ(topping.scale(), (geo::Vec3d{1.6, 0.7, 0.85}));
            }
            EXPECT_EQ(finishOf(materialOf(topping)), Finish::enamel);
        }
        EXPECT_EQ(seeds, 10);
        EXPECT_EQ(rings, 3);
        // The first topping is an onion ring 0.024 from the axis, at angle i.
        const auto& ring = bun[2]->position();
        EXPECT_NEAR(std::hypot(ring.x, ring.z), 0.024, 1e-15);
        // atan2 gives angles from -pi to pi, so i is wrapped to match: bun 4 is expected at 4 - 2
        // pi, about -2.283.
        EXPECT_NEAR(std::atan2(ring.z, ring.x), std::remainder(double(i), 2 * pi), 1e-12);
    }
}

}  // namespace
}  // namespace qv
