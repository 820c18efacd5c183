/*
 * Builds the market lane and the garden spire at fixed sizes and compares the resulting scene
 * trees with expected part kinds, positions and finishes. The helpers market and spire each run
 * one GardenScenery builder on a fresh model and hand back its node. Parts are then mostly found
 * by their index among the root's children, so the build order is itself under test: adding,
 * removing or moving one part shifts the indices after it. The lane tests that index parts share
 * the row arithmetic and part lists, while the spire tests use literal indices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "main/keepsakes/dioramas/garden/GardenPalette.h"
#include "main/keepsakes/dioramas/garden/GardenScenery.h"
#include "tests/main/keepsakes/dioramas/garden/SceneryParts.h"

namespace qv {
namespace {

using test::boxOf;
using test::finishOf;
using test::kindsOf;
using test::materialOf;
using test::near;

constexpr double pi = std::numbers::pi;

// Eave and opening are fractions of 96, here 0.25 and 0.5. Only the drop varies between tests, so
// differences in the measures come from it alone.
std::shared_ptr<scene::Node> market(std::optional<double> drop) {
    Model model = gardenModel();
    GardenScenery::market(model, 24.0 / 96, 48.0 / 96, drop);
    return model.node();
}

std::shared_ptr<scene::Node> spire(double height, std::optional<double> taper) {
    Model model = gardenModel();
    GardenScenery::spire(model, height, taper);
    return model.node();
}

// --- Market lane ---

// The root holds the lane slab, two rows of 103 parts each (s = -1 first) and nine pavers.
constexpr std::size_t rowParts = 103;
// Row 0 starts at 1, after the slab, and row 1 at 104. An argument of 2 gives 207, one past both
// rows, which is the index of the first paver.
std::size_t rowStart(int row) {
    return 1 + rowParts * std::size_t(row);
}

// Repeats the whole sequence, not each entry: {a, b} twice gives a, b, a, b. Zero times gives an
// empty list.
std::vector<std::string> repeated(std::vector<std::string> kinds, int times) {
    std::vector<std::string> all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), kinds.begin(), kinds.end());
    return all;
}

// One stall: both faces' five parts, lantern, hanger and the spray group.
const std::vector<std::string> stall = [] {
    // The two faces fill offsets 0 to 4 and 5 to 9, then come lantern 10, hanger 11 and spray
    // group 12. The total of 13 is the stride that the tests write as 13 * k.
    auto parts =
        repeated({"box #FFD990", "box #B12C23", "box #92532A", "box #593520", "box #593520"}, 2);
    parts.insert(parts.end(), {"sphere #DF3122", "box #402914", "group"});
    return parts;
}();

// After the four stalls: roof, partitions, tiles, the front with signs and slats in pairs, the
// louvred back.
const std::vector<std::string> rowEnd = [] {
    // The entries add up to 2 + 5 + 21 + 2 + 10 + 1 + 7 + 2 = 50, which with the row body and 4 *
    // 13 stall parts makes the 103 of rowParts. A change here needs rowParts to change with it.
    std::vector<std::string> parts{"box #A33227", "box #D5AE56"};
    auto add = [&](const std::vector<std::string>& more) {
        parts.insert(parts.end(), more.begin(), more.end());
    };
    add(repeated({"box #68351E"}, 5));
    add(repeated({"cylinder #325258"}, 21));
    add({"box #E1B268", "box #A33227"});
    add(repeated({"box #FFE3B6", "box #68351E"}, 5));
    add({"box #311F1A"});
    add(repeated({"box #A66035"}, 7));
    add({"box #593520", "box #D5AE56"});
    return parts;
}();

struct LaneCase {
    const char* name;
    std::optional<double> drop;
    double H, W;
};

class LaneMeasures : public ::testing::TestWithParam<LaneCase> {};

// PrintToStringParamName builds the test name from this output, so a name must be unique and hold
// only letters, digits and underscores.
void PrintTo(const LaneCase& c, std::ostream* out) {
    *out << c.name;
}

// Eave 24 and opening 48: the eave sets the height without a drop, the drop with one.
INSTANTIATE_TEST_SUITE_P(Garden, LaneMeasures,
                         ::testing::Values(LaneCase{"withoutDrop", std::nullopt, 0.42, 0.46},
                                           LaneCase{"withDrop", 0.3, 0.592, 0.43}),
                         ::testing::PrintToStringParamName());

TEST_P(LaneMeasures, RowsOfFourStallsInBuildOrder) {
    const auto root = market(GetParam().drop);
    const auto& parts = root->childNodes();
    // Stops the test on a wrong count, because the indices below run up to 215.
    ASSERT_EQ(parts.size(), 1 + 2 * rowParts + 9);
    EXPECT_EQ(kindsOf(parts, 0, 1), std::vector<std::string>{"box #958777"});
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const std::size_t first = rowStart(row);
        EXPECT_EQ(kindsOf(parts, first, 1), std::vector<std::string>{"box #593520"});
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(kindsOf(parts, first + 1 + 13 * k, 13), stall) << "stall " << k;
        EXPECT_EQ(kindsOf(parts, first + 53, rowParts - 53), rowEnd);
    }
    EXPECT_EQ(kindsOf(parts, rowStart(2), 9), repeated({"box #C4C3B7"}, 9));
}

TEST_P(LaneMeasures, RowMeasures) {
    const auto [name, drop, H, W] = GetParam();
    const auto root = market(drop);
    const auto& parts = root->childNodes();
    for (int row = 0; row < 2; ++row) {
        const double s = row == 0 ? -1 : 1;
        const auto& body = *parts[rowStart(row)];
        const auto* box = boxOf(body);
        ASSERT_TRUE(box);
        EXPECT_NEAR(box->height, H, 1e-12);
        EXPECT_DOUBLE_EQ(box->chamferRadius, 0.006);
        // The body's underside stays at y = 0.065 whatever its height: at H = 0.42 the centre is
        // 0.21 + 0.065 = 0.275, at H = 0.592 it is 0.361.
        EXPECT_TRUE(near(body.position(), {W * s, 0.5 * H + 0.065, 0}, 1e-12));
        // The first stall's lit panels, t = -1 first, on either face of the row.
        const auto& inner = *parts[rowStart(row) + 1];
        // The second face begins five parts after the first. The offset of 0.184 is not mirrored
        // by s, so in both rows the first panel lies on the side of lower x: for s = 1 and W =
        // 0.46 the two are at 0.276 and 0.644.
        const auto& outer = *parts[rowStart(row) + 6];
        EXPECT_TRUE(near(inner.position(), {W * s - 0.184, 0.34 * H + 0.1, -0.435}, 1e-12));
        EXPECT_TRUE(near(outer.position(), {W * s + 0.184, 0.34 * H + 0.1, -0.435}, 1e-12));
        EXPECT_NEAR(boxOf(inner)->height, 0.66 * H, 1e-12);
    }
}

TEST(MarketLane, SpraysLeanOverTheLane) {
    const auto root = market(std::nullopt);
    for (int row = 0; row < 2; ++row) {
        const double s = row == 0 ? -1 : 1;
        for (std::size_t k = 0; k < 4; ++k) {
            // The spray is the last of a stall's 13 parts, hence offset 12. It sits 0.15 nearer
            // the middle than the row's centre, at x = 0.31 * s, and its lean changes sign with
            // the row, so the two sides mirror each other.
            const auto& spray = *root->childNodes()[rowStart(row) + 1 + 13 * k + 12];
            EXPECT_TRUE(near(spray.position(),
                             {0.46 * s - 0.15 * s, 0.42 + 0.105, 0.29 * k - 0.435}, 1e-12));
            EXPECT_TRUE(near(spray.eulerAngles(), {0, 0, 0.81 * s}));
            EXPECT_EQ(
                kindsOf(spray.childNodes()),
                (std::vector<std::string>{"box #694233", "sphere #FFE5E6", "sphere #FFE5E6",
                                          "sphere #FFB5C9", "sphere #FFE5E6", "sphere #FFE5E6"}));
            const auto& fifth = *spray.childNodes()[5];
            EXPECT_TRUE(near(fifth.position(), {0, 0.25, 0.014 * std::sin(18.5)}));
        }
    }
}

TEST(MarketLane, OnlyTheLitPanelsGlow) {
    const auto root = market(0.3);
    int lit = 0;
    for (const auto& part : test::parts(root)) {
        // The colour is dereferenced for each part, so a material that does not glow must still
        // hold an emission colour, one that packs to 0.
        const std::int64_t glow = test::packed(*materialOf(*part).emission.color());
        const bool panel = test::colorOf(*part) == 0xFFD990;
        EXPECT_EQ(glow, panel ? 0x643802 : 0) << test::kindOf(*part);
        lit += panel;
    }
    // Two rows, four stalls and two faces make 16. Without this count the loop would pass even if
    // no part had the panel colour.
    EXPECT_EQ(lit, 2 * 4 * 2);
}

TEST(MarketLane, FinishesThroughTheGardenTable) {
    const auto root = market(std::nullopt);
    const auto& parts = root->childNodes();
    // This is 54, where rowEnd begins, so the offsets from it below are indices into rowEnd; tail
    // + 49 = 103 is the last part of row 0.
    const std::size_t tail = rowStart(0) + 53;
    struct Case {
        const char* part;
        std::size_t index;
        Finish finish;
    };
    const Case cases[] = {
        {"lane slab", 0, Finish::enamel},
        {"row body", rowStart(0), Finish::maple},
        {"lit panel", rowStart(0) + 1, Finish::glass},
        {"awning", rowStart(0) + 2, Finish::enamel},
        {"roof trim", tail + 1, Finish::brass},
        {"tile", tail + 7, Finish::glaze},
        {"back plaque", tail + 49, Finish::brass},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(finishOf(materialOf(*parts[c.index])), c.finish) << c.part;
    }
}

// --- Garden spire ---

// The spire ring's widest radius (R) and its tip's height.
std::pair<double, double> spireShape(const scene::Node& root) {
    // The vertices are read in the mesh's own coordinates, without the node's transform.
    const auto* mesh = test::primitive<scene::Mesh>(*root.childNodes()[2]);
    double widest = 0, top = 0;
    for (const auto& v : test::verticesOf(*mesh)) {
        widest = std::max(widest, std::hypot(double(v.x), double(v.z)));
        top = std::max(top, double(v.y));
    }
    return {widest, top};
}

TEST(GardenSpire, RadiusFromTheTaper) {
    struct Case {
        const char* name;
        double height;
        std::optional<double> taper;
        double R;
    };
    // With a taper the radius is half of taper times height, 0.12 * 1.5 / 2 = 0.09; without one it
    // stays 0.035 at both heights. The tip is 0.66 above the given height either way.
    const Case cases[] = {
        {"no taper", 1, std::nullopt, 0.035},
        {"no taper, tall", 1.5, std::nullopt, 0.035},
        {"taper 0.08 at height 1", 1, 0.08, 0.04},
        {"taper 0.12 at height 1.5", 1.5, 0.12, 0.09},
    };
    for (const auto& c : cases) {
        const auto root = spire(c.height, c.taper);
        const auto [widest, top] = spireShape(*root);
        EXPECT_NEAR(widest, c.R, 1e-6) << c.name;
        EXPECT_NEAR(top, c.height + 0.66, 1e-6) << c.name;
        EXPECT_EQ(test::colorOf(*root->childNodes()[2]), 0xD5AE56) << c.name;
    }
}

TEST(GardenSpire, RingsThenPartsInOrder) {
    const auto root = spire(1, 0.08);
    const auto& parts = root->childNodes();
    // The sum follows the build order and gives 174. Its running totals are the literal indices
    // below: brackets from 6, the single torus at 14, sections from 18, flowers from 30.
    ASSERT_EQ(parts.size(), 3 + 3 + 8 + 1 + 3 + 12 + 48 * 3);
    const std::vector<std::string> head{"mesh #627641",  "mesh #464B58",  "mesh #D5AE56",
                                        "torus #D5AE56", "torus #D5AE56", "torus #D5AE56"};
    EXPECT_EQ(kindsOf(parts, 0, 6), head);
    EXPECT_EQ(finishOf(materialOf(*parts[0])), Finish::enamel);
    EXPECT_EQ(finishOf(materialOf(*parts[1])), Finish::aluminum);
    EXPECT_EQ(finishOf(materialOf(*parts[2])), Finish::brass);
    EXPECT_EQ(kindsOf(parts, 14, 4), (std::vector<std::string>{"torus #D5AE56", "box #313540",
                                                               "box #626876", "box #D5AE56"}));
    for (std::size_t k = 0; k < 8; ++k) {
        const auto& bracket = *parts[6 + k];
        EXPECT_EQ(test::kindOf(bracket), "group");
        EXPECT_TRUE(near(bracket.eulerAngles(), {0, double(k) * pi / 4, 0}));
        ASSERT_EQ(bracket.childNodes().size(), 1u);
        const auto& box = *bracket.childNodes()[0];
        EXPECT_EQ(test::kindOf(box), "box #464B58");
        EXPECT_TRUE(near(box.eulerAngles(), {0.94, 0, 0}));
    }
    for (std::size_t k = 0; k < 12; ++k) {
        const auto& section = *parts[18 + k];
        EXPECT_TRUE(near(section.eulerAngles(), {0, double(k) * pi / 6, 0}));
        EXPECT_EQ(kindsOf(section.childNodes()),
                  (std::vector<std::string>{"box #594232", "box #8B6952", "sphere #D5AE56"}));
    }
    for (std::size_t k = 0; k < 48; ++k) {
        const std::string blooms[] = {"sphere #FFBE11", "sphere #F57862", "sphere #FBF1D0",
                                      "sphere #FAB130"};
        EXPECT_EQ(kindsOf(parts, 30 + 3 * k, 3),
                  (std::vector<std::string>{"cylinder #3D6439", blooms[k % 4], "sphere #629044"}));
    }
}

TEST(GardenSpire, FlowersOnThreeRings) {
    const auto root = spire(1, std::nullopt);
    const auto& parts = root->childNodes();
    const auto& stem = *parts[30];
    EXPECT_TRUE(near(stem.position(), {0.17, 0.166, 0}, 1e-12));
    // The stem is centred at y = 0.166 with half height 0.086, so it runs from 0.08 to 0.252, and
    // the bloom's centre lies at its upper end.
    EXPECT_NEAR(test::primitive<scene::Cylinder>(stem)->height, 0.172, 1e-12);
    const auto& bloom = *parts[31];
    EXPECT_TRUE(near(bloom.position(), {0.17, 0.252, 0}, 1e-12));
    EXPECT_TRUE(near(bloom.scale(), {1, 1.3, 1}));
    const auto& leaf = *parts[32];
    EXPECT_TRUE(near(leaf.position(), {0.188, 0.043 + 0.108, 0}, 1e-12));
    EXPECT_TRUE(near(leaf.eulerAngles(), {0, 0, -0.39}));
    EXPECT_TRUE(near(leaf.scale(), {0.32, 1.4, 0.28}));

    std::set<long> radii;
    for (std::size_t k = 0; k < 48; ++k) {
        const auto& p = parts[30 + 3 * k]->position();
        // Rounding to thousandths merges the stems of one ring in spite of floating-point noise,
        // so the set holds one entry for each ring.
        radii.insert(std::lround(std::hypot(p.x, p.z) * 1000));
    }
    EXPECT_EQ(radii, (std::set<long>{170, 254, 338}));
}

}  // namespace
}  // namespace qv
