/*
 * Builds scene trees from GardenFit records and checks what the fields of a record change in them.
 * The tests go through model(), which picks the builder by case and gives a bare node for an
 * invalid record, so a test must start from a valid one to have parts to inspect. Small factories
 * make the tower and porcelain records; towerGroup and arrangementOf then pull out the groups to
 * be measured, relying on the fixed order of the root's children. Colours often serve to tell
 * parts apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main/keepsakes/dioramas/garden/GardenFit.h"
#include "tests/main/keepsakes/dioramas/garden/SceneryParts.h"

namespace qv {
namespace {

using test::colorOf;
using test::finishOf;
using test::groupsOf;
using test::materialOf;
using test::meshTriangles;
using test::PrintTo;
using Cluster = GardenFit::Cluster;
using Nodes = std::vector<std::shared_ptr<scene::Node>>;

// --- Dispatch ---

struct DispatchCase {
    const char* name;
    GardenFit valid, invalid;
    const char* root;
};

// Three is the smallest valid number of clusters, so the dispatch table gets an invalid record by
// leaving one out. It must stay above dispatchCases, which copies from it while both are
// initialized in order of definition.
const std::vector<Cluster> threeClusters{
    {.x = 30, .y = 30, .density = 8, .pink = 10},
    {.x = 50, .y = 40, .density = 16, .pink = 20},
    {.x = 70, .y = 30, .density = 24, .pink = 30},
};

// Each invalid record breaks one rule: two clusters instead of three, a drop of 0.7 where 0.6 is
// still valid, a NaN taper, a tower span of 49 - 30 = 19 where 20 is the least, and a canal span
// of 67 - 60 = 7 where 8 is the least.
const DispatchCase dispatchCases[] = {
    {"porcelain", GardenFit::Porcelain{.clusters = threeClusters},
     GardenFit::Porcelain{.clusters = {threeClusters[0], threeClusters[1]}}, "porcelain"},
    {"market", GardenFit::Market{.eave = 20, .opening = 40},
     GardenFit::Market{.eave = 20, .opening = 40, .drop = 0.7}, "market"},
    {"spire", GardenFit::Spire{.column = 48, .top = 10, .length = 30},
     GardenFit::Spire{.column = 48, .top = 10, .length = 30, .taper = std::nan("")}, "spire"},
    {"tower", GardenFit::TowerBlossoms{.column = 48, .top = 30, .foot = 70},
     GardenFit::TowerBlossoms{.column = 48, .top = 30, .foot = 49}, "Blossom tower"},
    {"canal", GardenFit::Canal{.far = 60, .near = 70, .width = 40},
     GardenFit::Canal{.far = 60, .near = 67, .width = 40}, "Blossom canal"},
};

class GardenDispatchTest : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(GardenDispatchTest, NamesTheRootByCaseAndBuildsNothingForAnInvalidRecord) {
    const DispatchCase& c = GetParam();
    // The validity checks are assertions, so a changed range stops the test at its cause instead
    // of at a puzzling name or child count.
    ASSERT_TRUE(c.valid.valid());
    const auto root = c.valid.model();
    EXPECT_EQ(root->name(), c.root);
    EXPECT_FALSE(root->childNodes().empty());

    ASSERT_FALSE(c.invalid.valid());
    const auto empty = c.invalid.model();
    EXPECT_EQ(empty->name(), std::nullopt);
    EXPECT_TRUE(empty->childNodes().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, GardenDispatchTest, ::testing::ValuesIn(dispatchCases));

// --- Blossom tower ---

GardenFit tower(std::int64_t column, std::int64_t top, std::int64_t foot) {
    return GardenFit::TowerBlossoms{.column = column, .top = top, .foot = foot};
}

// The tower group: the root's first child without geometry, after the three plinth rings.
std::shared_ptr<scene::Node> towerGroup(const std::shared_ptr<scene::Node>& root) {
    const auto& children = root->childNodes();
    EXPECT_GE(children.size(), 4u);
    EXPECT_EQ(children[3]->geometry(), nullptr);
    return children[3];
}

struct TowerCase {
    const char* name;
    std::int64_t column, top, foot;
    double x, height;
};

// The height is span / 125 + 0.78, held at 1.15: a span of 20 gives 0.94 and 30 gives 1.02, while
// 47 would give 1.156 and is the first whole span to meet the limit. Column 48 stands at x =
// 0.055, and each column further moves the tower by 1 / 360.
const TowerCase towerCases[] = {
    {"column48span20", 48, 30, 50, 0.055, 20.0 / 125 + 0.78},
    {"column12span47", 12, 30, 77, -0.045, 1.15},
    {"column83span60", 83, 24, 84, 0.152, 1.15},
    {"column30span30", 30, 40, 70, -18.0 / 360 + 0.055, 30.0 / 125 + 0.78},
};

class GardenTowerTest : public ::testing::TestWithParam<TowerCase> {};

TEST_P(GardenTowerTest, OnlyPlaceAndHeightFollowTheRecord) {
    const TowerCase& c = GetParam();
    const auto group = towerGroup(tower(c.column, c.top, c.foot).model());
    // The table's 0.152 is rounded from 0.15222, hence the loose tolerance; the next check holds
    // the formula itself to 1e-12.
    EXPECT_NEAR(group->position().x, c.x, 5e-4);
    EXPECT_NEAR(group->position().x, (double(c.column) - 48) / 360 + 0.055, 1e-12);
    EXPECT_EQ(group->position().y, 0.13);
    EXPECT_EQ(group->position().z, -0.158);
    EXPECT_EQ(group->scale(), (geo::Vec3d{1, c.height, 1}));
}

INSTANTIATE_TEST_SUITE_P(Towers, GardenTowerTest, ::testing::ValuesIn(towerCases));

TEST(GardenTowerTest, TheSameSpanBuildsTheSameModel) {
    // Rows 24 to 60 and 50 to 86 both span 36, so the dumps agree. The counterexample has to stay
    // below the height limit, as a span of 37 does, because two spans of 47 or more get the same
    // height.
    EXPECT_EQ(test::treeDump(tower(40, 24, 60).model()), test::treeDump(tower(40, 50, 86).model()));
    EXPECT_NE(test::treeDump(tower(40, 24, 60).model()), test::treeDump(tower(40, 24, 61).model()));
}

TEST(GardenTowerTest, LatticeDecksAndFinishes) {
    const auto root = tower(48, 30, 70).model();
    const auto group = towerGroup(root);
    // 8 ribs x 10 levels x (upright, ring segment, brace).
    std::map<std::int64_t, int> beams;
    // Only direct children are counted, and comparing whole maps also rules out boxes of another
    // colour. Each of the three beam types has 8 * 10 = 80 members; two types share 0xE1E5DF,
    // hence 160.
    for (const auto& child : group->childNodes())
        if (test::boxOf(*child)) ++beams[colorOf(*child)];
    EXPECT_EQ(beams, (std::map<std::int64_t, int>{{0xE1E5DF, 160}, {0x98A9B2, 80}}));
    // Two decks of two bands of 32 quads each, each band its own flushed mesh.
    int bands = 0;
    for (const auto& child : group->childNodes()) {
        const auto* mesh = test::primitive<scene::Mesh>(*child);
        if (!mesh || colorOf(*child) != 0x325258) continue;
        ++bands;
        // 32 quads of two triangles each.
        EXPECT_EQ(mesh->elements.at(0).triangleCount(), 64u);
        EXPECT_EQ(finishOf(materialOf(*child)), Finish::glaze);
    }
    EXPECT_EQ(bands, 4);
    EXPECT_EQ(test::cylinders(group, 0.018, 0.017).size(), 5u);

    const std::map<std::int64_t, Finish> finishes{
        {0x593520, Finish::maple},  {0xD5AE56, Finish::brass},  {0x464B58, Finish::aluminum},
        {0x858D81, Finish::enamel}, {0xE1E5DF, Finish::enamel}, {0xB95747, Finish::enamel}};
    for (const auto& node : test::parts(root)) {
        // Colours absent from the table are passed over without a check, so a new colour in the
        // model does not fail here.
        const auto it = finishes.find(colorOf(*node));
        if (it != finishes.end()) {
            EXPECT_EQ(finishOf(materialOf(*node)), it->second);
        }
    }
}

// --- Porcelain arrangement ---

GardenFit porcelain(std::vector<Cluster> clusters, std::optional<double> spread = std::nullopt) {
    return GardenFit::Porcelain{.clusters = std::move(clusters), .spread = spread};
}

std::vector<Cluster> clustersOf(std::vector<std::int64_t> densities,
                                std::vector<std::int64_t> pinks) {
    // The loop follows densities, so pinks must be at least as long. The steps keep up to eight
    // clusters inside the valid 0 to 95: the eighth has x = 90, a ninth would have 100.
    std::vector<Cluster> clusters;
    for (std::size_t i = 0; i < densities.size(); ++i)
        clusters.push_back({.x = std::int64_t(20 + 10 * i),
                            .y = std::int64_t(20 + 7 * i),
                            .density = densities[i],
                            .pink = pinks[i]});
    return clusters;
}

// The vase node and the blossom nodes, in order: the root's groups.
struct Arrangement {
    std::shared_ptr<scene::Node> vase;
    Nodes blossoms;
};

Arrangement arrangementOf(const GardenFit& fit) {
    const Nodes groups = groupsOf(fit.model());
    // A model without groups gives a null vase and no blossoms, which callers have to test before
    // they use either.
    if (groups.empty()) return {};
    return {groups.front(), Nodes(groups.begin() + 1, groups.end())};
}

struct VaseCase {
    const char* name;
    std::vector<std::int64_t> densities, pinks;
    std::optional<double> spread;
    std::int64_t glaze;
    double sxz, sy;
};

// The glaze changes between mean pinks 6 and 7 and between 16 and 17, and truncation matters: 6, 6
// and 8 sum to 20 and give 6, not 7. The horizontal scale is the smaller of mean density / 120 +
// 0.64 and, with a spread, 0.31 * spread + 0.58. Density 64 with spread 0.5 takes 0.735 over
// 1.173; density 10 with spread 1 takes 0.723 over 0.89.
const VaseCase vaseCases[] = {
    // Integer means: density 7 / 3 = 2, pink 21 / 3 = 7.
    {"meanPink7", {1, 2, 4}, {6, 7, 8}, std::nullopt, 0x7E3444, 2.0 / 120 + 0.64, 1.65 - 2.0 / 62},
    {"meanPink6", {1, 2, 4}, {6, 6, 8}, std::nullopt, 0x3C8079, 2.0 / 120 + 0.64, 1.65 - 2.0 / 62},
    {"meanPink17",
     {64, 64, 64},
     {16, 17, 18},
     std::nullopt,
     0x304375,
     64.0 / 120 + 0.64,
     1.65 - 64.0 / 62},
    {"meanPink16", {10, 10, 10}, {16, 16, 18}, 1.0, 0x7E3444, 10.0 / 120 + 0.64, 1.2},
    {"narrowSpread", {64, 64, 64}, {0, 0, 0}, 0.5, 0x3C8079, 0.31 * 0.5 + 0.58, 1.65 - 64.0 / 62},
};

class GardenVaseTest : public ::testing::TestWithParam<VaseCase> {};

TEST_P(GardenVaseTest, GlazeByMeanPinkAndScaleByMeanDensity) {
    const VaseCase& c = GetParam();
    const GardenFit fit = porcelain(clustersOf(c.densities, c.pinks), c.spread);
    ASSERT_TRUE(fit.valid());
    const auto vase = arrangementOf(fit).vase;
    ASSERT_NE(vase, nullptr);
    EXPECT_EQ(colorOf(*vase->childNodes().at(0)), c.glaze);
    EXPECT_EQ(vase->scale(), (geo::Vec3d{c.sxz, c.sy, c.sxz}));
}

INSTANTIATE_TEST_SUITE_P(Vases, GardenVaseTest, ::testing::ValuesIn(vaseCases));

TEST(GardenVaseTest, BandsAndMotifsTakeBrassOrGlaze) {
    const auto vase = arrangementOf(porcelain(threeClusters)).vase;
    EXPECT_EQ(test::primitives<scene::Torus>(vase).size(), 4u);
    // 12 motif groups of five dots and a centre.
    EXPECT_EQ(test::primitives<scene::Sphere>(vase).size(), 72u);
    for (const auto& part : test::parts(vase)) {
        const std::int64_t color = colorOf(*part);
        EXPECT_EQ(finishOf(materialOf(*part)), color == 0xEAB464 ? Finish::brass : Finish::glaze)
            << std::hex << color;
    }
}

// The petal colours of a blossom: its mesh colours but the fixed base pinks and the backs.
std::int64_t petalColor(const scene::Node& blossom) {
    // Petals are recognised by their 480 triangles, not by colour, since the colour is what the
    // caller wants to learn. Without such a mesh the result is -1, which equals no expected
    // colour, so the comparison fails.
    for (const auto& [color, triangles] : meshTriangles(blossom))
        if (triangles == 480) return color;
    return -1;
}

TEST(GardenBlossomTest, PetalsTakeTheTintOrAPinkByShade) {
    std::vector<Cluster> clusters = threeClusters;
    clusters[0].pink = 0;
    clusters[1].pink = 60;
    clusters[2].pink = 60;
    // This cluster has the same pink as the one before it, so its different colour shows that a
    // tint overrides the pink. Its blossom also stays third, although sortClusters would move a
    // tinted cluster to the front: the model keeps the record's order.
    clusters[2].tint = Cluster::Tint::gold;
    const Nodes blossoms = arrangementOf(porcelain(clusters)).blossoms;
    ASSERT_EQ(blossoms.size(), 3u);
    EXPECT_EQ(petalColor(*blossoms[0]), 0xFFF4EC);
    EXPECT_EQ(petalColor(*blossoms[1]), 0xFF84A4);
    EXPECT_EQ(petalColor(*blossoms[2]), 0xFFC633);
    for (const auto& part : test::parts(blossoms[0])) {
        EXPECT_EQ(finishOf(materialOf(*part)),
                  colorOf(*part) == 0xFFCE56 ? Finish::brass : Finish::enamel);
    }
}

TEST(GardenBlossomTest, FewerThanFiveClustersBloomLarger) {
    std::vector<Cluster> five = clustersOf({8, 16, 24, 32, 40}, {0, 0, 0, 0, 0});
    // The extra 0.32 has to appear without a spread as well as with one. For density 8 and no
    // spread, five clusters give 8 / 128 + 0.61 = 0.6725 and four give 0.9925.
    for (const std::optional<double> spread : {std::optional<double>{}, std::optional(1.5)}) {
        const Nodes many = arrangementOf(porcelain(five, spread)).blossoms;
        const Nodes four =
            arrangementOf(porcelain({five.begin(), five.begin() + 4}, spread)).blossoms;
        ASSERT_EQ(many.size(), 5u);
        ASSERT_EQ(four.size(), 4u);
        const double base = spread ? 0.74 : 0.61;
        for (std::size_t q = 0; q < 4; ++q) {
            EXPECT_DOUBLE_EQ(many[q]->scale().x, double(five[q].density) / 128 + base);
            EXPECT_DOUBLE_EQ(four[q]->scale().x - many[q]->scale().x, 0.32);
        }
    }
}

TEST(GardenBlossomTest, AMiddleClusterReachesStraightOutInFrontFirst) {
    // Bounds 26...74 wide: column 50 is their middle.
    std::vector<Cluster> clusters = threeClusters;
    // Swaps the columns of the first two clusters, so the first moves to the middle while the
    // outer edges stay at 30 - 4 = 26 and 70 + 4 = 74.
    clusters[0].x = 50;
    clusters[1].x = 30;
    const GardenFit fit = porcelain(clusters);
    ASSERT_DOUBLE_EQ(fit.bounds().midX(), 50.0 / 96);
    const Nodes blossoms = arrangementOf(fit).blossoms;
    ASSERT_EQ(blossoms.size(), 3u);
    EXPECT_NEAR(blossoms[0]->position().x, 0, 1e-12);
    EXPECT_FLOAT_EQ(float(blossoms[0]->position().z), 0.12f + 0.26f);
    // The golden angle sends the second one behind the vase.
    EXPECT_LT(blossoms[1]->position().z, 0);
}

TEST(GardenBlossomTest, BranchesAndLeavesPerCluster) {
    const auto root = porcelain(threeClusters).model();
    // Each cluster: two branches, a leaf, its blossom; the vase first.
    const auto& children = root->childNodes();
    // The count protects the stride of four used below: for q = 1 the branches are at 5 and 6, the
    // leaf at 7 and the blossom at 8.
    ASSERT_EQ(children.size(), 1u + 3 * 4);
    for (int q = 0; q < 3; ++q) {
        const auto& inner = *children[1 + 4 * q];
        const auto& outer = *children[2 + 4 * q];
        const auto& leaf = *children[3 + 4 * q];
        for (const auto* branch : {&inner, &outer}) {
            EXPECT_EQ(colorOf(*branch), 0x634333);
            EXPECT_EQ(finishOf(materialOf(*branch)), Finish::maple);
        }
        EXPECT_EQ(test::primitive<scene::Cylinder>(inner)->radius, 0.014);
        EXPECT_EQ(test::primitive<scene::Cylinder>(outer)->radius, 0.011);
        EXPECT_EQ(colorOf(leaf), q % 2 == 0 ? 0x568055 : 0x315946);
        EXPECT_EQ(finishOf(materialOf(leaf)), Finish::enamel);
        // The branch's axis runs from the mouth to the bend.
        const geo::Vec3d axis = inner.orientation().act(geo::Vec3d{0, 1, 0});
        // A cylinder is centred on its node and runs along its local y axis, so going back half
        // its height along the turned axis gives the end where it starts.
        const geo::Vec3d bend =
            outer.position() - outer.orientation().act(geo::Vec3d{
                                   0, test::primitive<scene::Cylinder>(outer)->height / 2, 0});
        const geo::Vec3d mouth =
            inner.position() - axis * (test::primitive<scene::Cylinder>(inner)->height / 2);
        EXPECT_NEAR(mouth.x, 0, 1e-6);
        EXPECT_NEAR(mouth.z, 0, 1e-6);
        // The far end of the inner branch has to meet the near end of the outer one, or the branch
        // would show a gap at the bend.
        EXPECT_TRUE(test::near(
            inner.position() + axis * (test::primitive<scene::Cylinder>(inner)->height / 2), bend,
            1e-5));
    }
}

}  // namespace
}  // namespace qv
