/*
 * Builds food dioramas from hand-written fits and compares the resulting scene graph with formulas
 * worked out here independently. Each test calls model() on a fit, mostly one made by takeout(),
 * then reads the root's children by fixed index, so the order in which the model adds its parts is
 * itself under test. Cups, roe and fries are checked at ordinary splits for position, scale and
 * colour. The last suite feeds in fits that fail valid() and expects the full number of children
 * with finite placements. For roe, both the ordinary and the invalid cases take their expected
 * count from spiralRightOf().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "main/keepsakes/dioramas/food/TakeoutFit.h"
#include "tests/main/keepsakes/dioramas/food/FoodModelSupport.h"

namespace qv {
namespace {

using test::colorOf;
using test::finishOf;
using test::materialOf;
using test::primitive;
using test::PrintTo;
using Kind = TakeoutFit::Kind;
using NodePtr = std::shared_ptr<scene::Node>;

// Held in 64 bits, wider than a 24-bit colour, so the invalid cases can pass -1 and 0x1000000
// through the same parameter.
constexpr std::int64_t accent = 0x265750;
const geo::Rect bounds{{0.2, 0.2}, {0.6, 0.6}};

TakeoutFit takeout(Kind kind, double split = 0.5, std::int64_t color = accent) {
    return {kind, bounds, split, color};
}

// The roe spheres: the 0.049 ones.
std::vector<NodePtr> roeOf(const NodePtr& root) {
    // The returned pointers share ownership, so the spheres outlive a root that was only a
    // temporary, as in the boundary test below.
    std::vector<NodePtr> roe;
    for (const auto& child : root->childNodes()) {
        const auto* sphere = primitive<scene::Sphere>(*child);
        // The comparison is exact: a radius that differs in the last bit is not counted as roe.
        if (sphere && sphere->radius == 0.049) roe.push_back(child);
    }
    return roe;
}

// How many of the spiral's 78 places lie at x >= t.
int spiralRightOf(double t) {
    int count = 0;
    // Each comparison adds 0 or 1. Place 0 has radius 0 and so x = 0, which counts for t = 0 but
    // not for t = 0.175. The outermost place, i = 77, has radius of about 0.338.
    for (int i = 0; i < 78; ++i) count += 0.34 * std::sqrt(i / 78.0) * std::cos(2.4 * i) >= t;
    return count;
}

TEST(TakeoutModelTest, RootIsNamedWithTheTitle) {
    for (const Kind kind : {Kind::coffee, Kind::roe, Kind::fries}) {
        const auto fit = takeout(kind);
        EXPECT_EQ(fit.model()->name(), fit.title());
    }
}

// In these cases the two heights add up to 2: a split of 0.25 gives 1.25 on the left and 0.75 on
// the right.
struct CupCase {
    const char* name;
    double split, left, right;
};

class TakeoutCupTest : public ::testing::TestWithParam<CupCase> {};

TEST_P(TakeoutCupTest, TheSplitTradesTheCupsHeights) {
    const auto root = takeout(Kind::coffee, GetParam().split).model();
    // An assertion rather than an expectation, because the lines below index both children.
    ASSERT_EQ(root->childNodes().size(), 2u);
    const auto& left = *root->childNodes()[0];
    const auto& right = *root->childNodes()[1];
    EXPECT_EQ(left.position(), (geo::Vec3d{-0.27, 0, 0}));
    EXPECT_EQ(right.position(), (geo::Vec3d{0.27, 0, 0}));
    EXPECT_EQ(left.scale(), (geo::Vec3d{1, GetParam().left, 1}));
    EXPECT_EQ(right.scale(), (geo::Vec3d{1, GetParam().right, 1}));
    // The dark cup on the left, the white one on the right, both glazed: three rings, a badge
    // and two marks each.
    for (const auto& [cup, body, drink] :
         {std::tuple{&left, 0xB88160, 0x733C27}, std::tuple{&right, 0xFFECD2, 0xC38853}}) {
        const auto& parts = cup->childNodes();
        ASSERT_EQ(parts.size(), 6u);
        EXPECT_EQ(colorOf(*parts[0]), body);
        EXPECT_EQ(colorOf(*parts[1]), drink);
        EXPECT_EQ(colorOf(*parts[2]), 0xF3D4A1);
        EXPECT_EQ(colorOf(*parts[3]), accent);
        EXPECT_EQ(parts[3]->scale(), (geo::Vec3d{1, 1, 0.24}));
        EXPECT_EQ(parts[4]->position().x, -0.019);
        EXPECT_EQ(parts[5]->position().x, 0.019);
        EXPECT_EQ(parts[5]->eulerAngles(), (geo::Vec3d{0, 0, -0.35}));
        for (const auto& part : parts) EXPECT_EQ(finishOf(materialOf(*part)), Finish::glaze);
    }
}

INSTANTIATE_TEST_SUITE_P(Splits, TakeoutCupTest,
                         ::testing::Values(CupCase{"even", 0.5, 1, 1},
                                           CupCase{"quarter", 0.25, 1.25, 0.75},
                                           CupCase{"threeQuarters", 0.75, 0.75, 1.25}),
                         ::testing::PrintToStringParamName());

struct RoeCase {
    const char* name;
    double split;
    bool centre;  // whether the sphere at the disc's centre (i = 0) is there
};

class TakeoutRoeTest : public ::testing::TestWithParam<RoeCase> {};

TEST_P(TakeoutRoeTest, RoeFillTheDiscRightOfTheBoundary) {
    // t is the x of the boundary: splits of 0.25, 0.5 and 0.75 give -0.175, 0 and 0.175. The
    // sphere at x = 0 therefore drops out only in the last case.
    const double split = GetParam().split, t = 0.7 * (split - 0.5);
    const auto root = takeout(Kind::roe, split).model();
    const auto roe = roeOf(root);
    // Every sphere of the spiral right of the boundary is there, and no other.
    EXPECT_EQ(int(roe.size()), spiralRightOf(t));
    bool centre = false;
    for (const auto& sphere : roe) {
        const auto& p = sphere->position();
        EXPECT_GE(p.x, t);
        EXPECT_LE(std::hypot(p.x, p.z), 0.34);
        if (test::near(p, {0, 0.4, 0})) {
            centre = true;
            EXPECT_EQ(colorOf(*sphere), 0xFF7812);
        }
    }
    EXPECT_EQ(centre, GetParam().centre);
    // Five uni left of the boundary, stretched by the split.
    for (std::size_t u = 0; u < 5; ++u) {
        // Children 0 and 1 are the tub's rings, so the uni are children 2 to 6.
        const auto& uni = *root->childNodes()[2 + u];
        EXPECT_NEAR(uni.position().x, 0.5 * t - 0.15, 1e-15);
        EXPECT_EQ(colorOf(uni), u % 2 == 0 ? 0xFFAC20 : 0xED8512);
        // The middle one, u = 2, is the broadest: at an even split it is scaled by 1.36 and the
        // two end ones by 1.06.
        EXPECT_NEAR(uni.scale().x, 2 * split * (1.36 - 0.15 * std::abs(double(u) - 2)), 1e-15);
    }
}

INSTANTIATE_TEST_SUITE_P(Splits, TakeoutRoeTest,
                         ::testing::Values(RoeCase{"even", 0.5, true},
                                           RoeCase{"quarter", 0.25, true},
                                           RoeCase{"threeQuarters", 0.75, false}),
                         ::testing::PrintToStringParamName());

TEST(TakeoutModelTest, RoeBoundaryFollowsTheSplit) {
    // At an even split the roe fill the right half of the disc; at a quarter they start at
    // t = -0.175; a larger split moves the boundary right.
    auto leftmost = [](double split) {
        // Starts beyond the disc's radius of 0.34, so a model without roe returns 1 and fails the
        // upper limits below.
        double x = 1;
        for (const auto& sphere : roeOf(takeout(Kind::roe, split).model()))
            x = std::min(x, sphere->position().x);
        return x;
    };
    EXPECT_GE(leftmost(0.5), 0);
    EXPECT_LT(leftmost(0.5), 0.03);
    EXPECT_GE(leftmost(0.25), -0.175);
    EXPECT_LT(leftmost(0.25), -0.145);
    EXPECT_GT(roeOf(takeout(Kind::roe, 0.25).model()).size(),
              roeOf(takeout(Kind::roe, 0.5).model()).size());
    EXPECT_GT(roeOf(takeout(Kind::roe, 0.5).model()).size(),
              roeOf(takeout(Kind::roe, 0.75).model()).size());
}

TEST(TakeoutModelTest, FriesSpreadWithTheSplitBesideTheCroquette) {
    for (const double split : {0.3, 0.6}) {
        const auto root = takeout(Kind::fries, split).model();
        const auto& parts = root->childNodes();
        // In order: the tray with its walls, 18 fries, the drop, the croquette and 68 crumbs. The
        // indices 5, 24 and 25 used below follow from these counts.
        ASSERT_EQ(parts.size(), 5u + 18 + 1 + 1 + 68);
        for (int k = 0; k < 18; ++k) {
            const auto& fry = *parts[5 + std::size_t(k)];
            // Six fries to a layer, three layers. For k = 8 at a split of 0.6, column 2 gives x =
            // -0.25 and layer 1 gives y = 0.125.
            EXPECT_NEAR(fry.position().x, 0.125 * split * (k % 6) - 0.4, 1e-15);
            EXPECT_NEAR(fry.position().y, 0.075 + 0.05 * (k / 6), 1e-15);
            EXPECT_EQ(colorOf(fry), k % 2 ? 0xE89926 : 0xFFC548);
        }
        const auto& croquette = *parts[24];
        const double cx = 0.55 * split - 0.04;
        EXPECT_EQ(croquette.position(), (geo::Vec3d{cx, 0.154, 0}));
        EXPECT_EQ(colorOf(croquette), accent);
        // The crumbs cover the croquette's top.
        for (std::size_t j = 0; j < 68; ++j) {
            const auto& crumb = parts[25 + j]->position();
            // Dividing z by 1.22 turns the oval outline into a circle of radius 0.2, so a crumb
            // right above the centre sits at y = 0.254. A crumb outside the outline makes the root
            // NaN, which fails the comparison too.
            const double dx = crumb.x - cx, dz = crumb.z / 1.22;
            EXPECT_NEAR(crumb.y, 0.154 + 0.1 * std::sqrt(1 - (dx * dx + dz * dz) / 0.04), 1e-12);
        }
        for (const auto& part : parts) EXPECT_EQ(finishOf(materialOf(*part)), Finish::enamel);
    }
}

struct WildCase {
    const char* name;
    TakeoutFit fit;
};

class TakeoutInvalidTest : public ::testing::TestWithParam<WildCase> {};

TEST_P(TakeoutInvalidTest, IsBuiltInFullAndStaysFinite) {
    const TakeoutFit& fit = GetParam().fit;
    // Guards the table: a case that became valid would no longer exercise this path.
    ASSERT_FALSE(fit.valid());
    const auto root = fit.model();
    EXPECT_EQ(root->name(), fit.title());
    // Two cups; the tub's two rings, five uni, the mound and the roe; the tray, its walls and
    // fries, the drop, the croquette and its crumbs.
    const int expected = fit.kind() == Kind::coffee ? 2
                         : fit.kind() == Kind::roe  ? 8 + spiralRightOf(0.7 * (fit.split() - 0.5))
                                                    : 5 + 18 + 2 + 68;
    // A split of -40 puts the boundary at -28.35, left of all 78 places, so 86 children are
    // expected; 1e300 leaves no roe and expects 8.
    EXPECT_EQ(int(root->childNodes().size()), expected);
    // The count alone would miss an overflow: twice 1.7e308 exceeds the largest double and would
    // become an infinite scale.
    EXPECT_TRUE(test::allPlacementsFinite(root));
}

INSTANTIATE_TEST_SUITE_P(
    Records, TakeoutInvalidTest,
    ::testing::Values(WildCase{"coffeeSplitTooLarge", takeout(Kind::coffee, 0.9)},
                      WildCase{"coffeeNegativeAccent", takeout(Kind::coffee, 0.5, -1)},
                      WildCase{"roeSplitNegative", takeout(Kind::roe, -40)},
                      WildCase{"roeSplitHuge", takeout(Kind::roe, 1e300)},
                      // The uni's breadth, twice the split, would overflow here.
                      WildCase{"roeSplitAtTheLimit", takeout(Kind::roe, 1.7e308)},
                      WildCase{"roeSplitAtTheNegativeLimit", takeout(Kind::roe, -1.7e308)},
                      WildCase{"friesSplitAtTheLimit", takeout(Kind::fries, 1.7e308)},
                      WildCase{"coffeeSplitAtTheLimit", takeout(Kind::coffee, -1.7e308)},
                      WildCase{"friesAccentTooLarge", takeout(Kind::fries, 0.5, 0x1000000)},
                      WildCase{"friesEmptyBounds", {Kind::fries, {{0.2, 0.2}, {0, 0}}, 2, 5}}),
    ::testing::PrintToStringParamName());

}  // namespace
}  // namespace qv
