/*
 * Builds souvenir models straight from a MementoFit, with no survey or detection, and compares the
 * scene tree that comes back with expected numbers. Every tree comes from modelOf, which fixes the
 * bounds and leaves kind, aspect and colour to the test. Three case tables drive the checks shared
 * between kinds: the root's height, the parts that take the accent, and the card width. The
 * remaining tests mostly pick parts by child index, so the order in which a model adds its
 * children is part of what they pin down. Tests share only constants and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "main/keepsakes/dioramas/garden/MementoFit.h"
#include "tests/main/keepsakes/dioramas/garden/SceneryParts.h"

namespace qv {
namespace {

using test::boxOf;
using test::colorOf;
using test::emissionOf;
using test::finishOf;
using test::groupsOf;
using test::kindsOf;
using test::materialOf;
using test::PrintTo;
using Kind = MementoFit::Kind;
using Nodes = std::vector<std::shared_ptr<scene::Node>>;

// Both go in as aspects, to show that a ratio which is no usable number still ends in finite
// sizes. Inside the namespace, `nan` hides the global function of that name from the maths header;
// at global scope the two could clash.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// A colour no part of any kind has of its own.
constexpr std::int64_t accent = 0x123456;

// The aspect is passed apart from the bounds, which stay the same square, so a case can ask for
// any ratio, even NaN.
std::shared_ptr<scene::Node> modelOf(Kind kind, double aspect = 1, std::int64_t color = accent) {
    return MementoFit(kind, {{0.2, 0.2}, {0.5, 0.5}}, aspect, color).model();
}

// --- The frame ---

struct HeightCase {
    const char* name;
    Kind kind;
    double aspect, height;
};

// The heights are held between limits of each kind. For the plush, 0.72 x 1 is raised to 0.88,
// 0.72 x 1.4 = 1.008 stays, and 0.72 x 3 = 2.16 is cut to 1.12. NaN must land on the lower limit,
// which std::clamp alone would not do, as it hands NaN through. Tag and menu keep height 1 because
// their aspect goes into the card width instead.
const HeightCase heightCases[] = {
    {"cans1", Kind::cans, 1, 1},
    {"cansLow", Kind::cans, 0.5, 0.85},
    {"cansHigh", Kind::cans, 3, 1.15},
    {"plush1", Kind::plush, 1, 0.88},
    {"plushMiddle", Kind::plush, 1.4, 0.72 * 1.4},
    {"plushHigh", Kind::plush, 3, 1.12},
    {"statueLow", Kind::statue, 0.5, 0.9},
    {"statueHigh", Kind::statue, 2, 1.12},
    {"lamp1", Kind::lamp, 1, 0.88},
    {"lampMiddle", Kind::lamp, 1.8, 0.55 * 1.8},
    {"lampHigh", Kind::lamp, 3, 1.12},
    // Stored aspects outside every range still give finite sizes.
    {"cansNaN", Kind::cans, nan, 0.85},
    {"plushZero", Kind::plush, 0, 0.88},
    {"statueInfinite", Kind::statue, inf, 1.12},
    {"lampNaN", Kind::lamp, nan, 0.88},
    {"tag", Kind::tag, 2.2, 1},
    {"menuNaN", Kind::menu, nan, 1},
    {"menuInfinite", Kind::menu, inf, 1},
};

class MementoHeightTest : public ::testing::TestWithParam<HeightCase> {};

// Only y is scaled, and on the root, so the child positions and sizes in the tests below are
// independent of the aspect's effect on height.
TEST_P(MementoHeightTest, RootIsNamedAndScaledInHeight) {
    const HeightCase& c = GetParam();
    const auto root = modelOf(c.kind, c.aspect);
    EXPECT_EQ(root->name(), MementoFit::title(c.kind));
    EXPECT_EQ(root->scale().x, 1);
    EXPECT_DOUBLE_EQ(root->scale().y, c.height);
    EXPECT_EQ(root->scale().z, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MementoHeightTest, ::testing::ValuesIn(heightCases));

struct AccentCase {
    const char* name;
    Kind kind;
    int parts;
    Finish finish;
};

// `parts` counts over the whole tree: the ten of the cans are five cones on each of two cans, and
// the menu's two are one face per page.
const AccentCase accentCases[] = {
    {"cans", Kind::cans, 10, Finish::aluminum},  {"plush", Kind::plush, 1, Finish::enamel},
    {"statue", Kind::statue, 4, Finish::enamel}, {"lamp", Kind::lamp, 1, Finish::glass},
    {"tag", Kind::tag, 1, Finish::enamel},       {"menu", Kind::menu, 2, Finish::enamel},
};

class MementoAccentTest : public ::testing::TestWithParam<AccentCase> {};

TEST_P(MementoAccentTest, OnlyTheAccentPartsTakeTheAccent) {
    const AccentCase& c = GetParam();
    int accented = 0;
    for (const auto& part : test::parts(modelOf(c.kind))) {
        // Parts are told apart by colour alone, so this works only while no part has the accent as
        // a colour of its own.
        if (colorOf(*part) != accent) continue;
        ++accented;
        EXPECT_EQ(finishOf(materialOf(*part)), c.finish);
    }
    EXPECT_EQ(accented, c.parts);
    // Black is used as it is: no minimum brightness.
    int black = 0;
    // The model is built again in black. A brightness floor would lower this count, and a part
    // that is black by itself would raise it.
    for (const auto& part : test::parts(modelOf(c.kind, 1, 0x000000)))
        black += colorOf(*part) == 0x000000;
    EXPECT_EQ(black, c.parts);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MementoAccentTest, ::testing::ValuesIn(accentCases));

// --- Cans and plush ---

TEST(MementoCansTest, TwoAluminumCansTheLeftOneForwardAndTaller) {
    const auto root = modelOf(Kind::cans);
    const Nodes cans = root->childNodes();
    ASSERT_EQ(cans.size(), 2u);
    EXPECT_EQ(groupsOf(root).size(), 2u);
    // The two cans mirror each other in x and z, and their heights differ from 1 by 0.09 either
    // way. This comes on top of the root's scale, which is 1 at aspect 1.
    EXPECT_EQ(cans[0]->position(), (geo::Vec3d{-0.215, 0, 0.085}));
    EXPECT_EQ(cans[0]->scale(), (geo::Vec3d{1, 1.09, 1}));
    EXPECT_EQ(cans[1]->position(), (geo::Vec3d{0.215, 0, -0.085}));
    EXPECT_EQ(cans[1]->scale(), (geo::Vec3d{1, 0.91, 1}));
    const std::string cone = "cone #123456";
    for (const auto& can : cans) {
        EXPECT_EQ(kindsOf(can->childNodes()),
                  (std::vector<std::string>{"mesh #CDD5DF", "torus #8895A5", "torus #8895A5",
                                            "torus #7C8693", "mesh #253449", "mesh #902533", cone,
                                            cone, cone, cone, cone}));
        for (const auto& part : can->childNodes())
            EXPECT_EQ(finishOf(materialOf(*part)), Finish::aluminum);
        // Child 3 is the last torus of the list above, stretched by half along z only.
        EXPECT_EQ(can->childNodes()[3]->scale(), (geo::Vec3d{1, 1, 1.5}));
    }
}

TEST(MementoPlushTest, TwentySixEnamelEllipsoids) {
    const auto root = modelOf(Kind::plush);
    const Nodes& parts = root->childNodes();
    ASSERT_EQ(parts.size(), 26u);
    for (const auto& part : parts) {
        // All are unit spheres, so a part's scale is directly its three half-axes, as with the
        // head below.
        ASSERT_EQ(test::primitive<scene::Sphere>(*part)->radius, 1);
        EXPECT_EQ(finishOf(materialOf(*part)), Finish::enamel);
    }
    // The head and the right arm, turned away from the body.
    EXPECT_EQ(colorOf(*parts[1]), accent);
    EXPECT_EQ(parts[1]->scale(), (geo::Vec3d{0.345, 0.312, 0.278}));
    // Index 15: three parts, a run of eleven, then one more. Adding or moving a part before it
    // shifts this index.
    EXPECT_EQ(parts[3 + 11 + 1]->position(), (geo::Vec3d{0.25, 0.387, 0}));
    EXPECT_EQ(parts[3 + 11 + 1]->eulerAngles().z, -0.85);
    EXPECT_EQ(colorOf(*parts[25]), 0x9D4D47);
}

// --- Sculpture and lamp ---

TEST(MementoStatueTest, FourCrestLobesRunBackAndDown) {
    const auto root = modelOf(Kind::statue);
    // The geometry test has to come first: groups carry none, and the short circuit keeps colorOf
    // away from them.
    const Nodes crest = test::nodesWhere(
        root, [](const scene::Node& n) { return n.geometry() && colorOf(n) == accent; });
    ASSERT_EQ(crest.size(), 4u);
    // The last lobe is the furthest back and down. Position and height get a tolerance for
    // rounding, while the tilt must match exactly.
    EXPECT_TRUE(test::near(crest[3]->position(), {0, 0.681, -0.276}, 1e-12));
    EXPECT_NEAR(crest[3]->scale().y, 0.148, 1e-12);
    EXPECT_EQ(crest[3]->eulerAngles().x, -0.63);
    // Plinth, body, head, muzzle, four parts a side, the crest; all enamel.
    EXPECT_EQ(root->childNodes().size(), 4u + 8 + 4);
    const Nodes horns = test::primitives<scene::Cone>(root);
    ASSERT_EQ(horns.size(), 2u);
    EXPECT_EQ(horns[0]->eulerAngles().z, 0.42);
    for (const auto& part : test::parts(root))
        EXPECT_EQ(finishOf(materialOf(*part)), Finish::enamel);
}

TEST(MementoLampTest, FootStemGlobeAndLeadingInOrder) {
    const auto root = modelOf(Kind::lamp, 1.8);
    const Nodes& children = root->childNodes();
    ASSERT_EQ(children.size(), 7u);
    EXPECT_EQ(kindsOf(children),
              (std::vector<std::string>{"group", "box #5C3F31", "box #5C3F31", "box #5C3F31",
                                        "box #5C3F31", "group", "group"}));
    const auto& foot = children[0];
    ASSERT_EQ(foot->childNodes().size(), 6u);
    EXPECT_EQ(kindsOf(foot->childNodes()),
              (std::vector<std::string>{"mesh #3B2D27", "group", "group", "group", "group",
                                        "mesh #5C3F31"}));
    for (int k = 0; k < 4; ++k) {
        const auto& side = foot->childNodes()[1 + k];
        EXPECT_EQ(kindsOf(side->childNodes()),
                  (std::vector<std::string>{"box #5C3F31", "cylinder #5C3F31"}));
        EXPECT_DOUBLE_EQ(side->eulerAngles().y, k * std::numbers::pi / 2);
    }
    // Pairs a group with the one finish that all parts beneath it must have.
    struct Group {
        std::shared_ptr<scene::Node> node;
        Finish finish;
    };
    for (const Group& g : {Group{foot, Finish::brass}, Group{children[5], Finish::glass},
                           Group{children[6], Finish::aluminum}}) {
        for (const auto& part : test::parts(g.node))
            EXPECT_EQ(finishOf(materialOf(*part)), g.finish);
    }
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(finishOf(materialOf(*children[k])), Finish::enamel);

    // The globe glows in its own colour; the leading lies dark, its first six rings in the
    // equator's plane.
    const Nodes& globe = children[5]->childNodes();
    ASSERT_EQ(globe.size(), 1u + 6 + 1);
    EXPECT_EQ(emissionOf(*globe[0]), accent);
    EXPECT_EQ(emissionOf(*globe[1]), 0x6B5C34);
    // 0.69 is the height of the equator, shared with the six rings below; this part sits 0.09
    // above it.
    EXPECT_NEAR(globe[1]->position().y, 0.78, 1e-12);
    EXPECT_NEAR(globe[2]->position().y, 0.69, 1e-12);
    const Nodes& leading = children[6]->childNodes();
    ASSERT_EQ(leading.size(), 9u);
    for (int k = 0; k < 6; ++k) {
        // The rings turn in steps of 30 degrees, from 0 to 150. The comparison is exact, so the
        // model's angles must round to the same doubles as k * pi / 6.
        EXPECT_EQ(leading[k]->eulerAngles(), (geo::Vec3d{0, k * std::numbers::pi / 6, 0}));
        EXPECT_EQ(leading[k]->position().y, 0.69);
    }
    for (const auto& ring : leading) {
        EXPECT_EQ(colorOf(*ring), 0x201C1F);
        EXPECT_EQ(emissionOf(*ring), 0x000000);
    }
    // The tolerance is half a unit of the third decimal, so 0.261 is a rounded figure and not the
    // exact radius.
    EXPECT_NEAR(test::primitive<scene::Torus>(*leading[6])->ringRadius, 0.261, 5e-4);
}

TEST(MementoLampTest, ABlackAccentGivesAnUnlitGlobe) {
    // The copied pointer keeps the globe alive after the temporary root is gone, and at() throws,
    // failing the test, if the layout has fewer children.
    const auto globe = modelOf(Kind::lamp, 1, 0x000000)->childNodes().at(5)->childNodes().at(0);
    EXPECT_EQ(colorOf(*globe), 0x000000);
    EXPECT_EQ(emissionOf(*globe), 0x000000);
}

// --- Tag and menu ---

struct CardCase {
    const char* name;
    Kind kind;
    double aspect, width;
};

// The tag rows fit 0.88 / aspect held to 0.34...0.5: 0.88 / 2.2 = 0.4, 0.88 / 1.76 = 0.5 just
// reaches the upper limit, and 0.88 / 3 = 0.293 is raised to 0.34.
const CardCase cardCases[] = {
    {"tag2_2", Kind::tag, 2.2, 0.4},
    {"tagWide", Kind::tag, 0.5, 0.5},
    {"tagAt1_76", Kind::tag, 1.76, 0.5},
    {"tagNarrow", Kind::tag, 3, 0.34},
    {"menu1", Kind::menu, 1, 0.4},
    {"menuNarrow", Kind::menu, 3, 0.34},
    // NaN narrowest, 0 (an infinite ratio) widest, infinity narrowest: never a NaN card.
    {"tagNaN", Kind::tag, nan, 0.34},
    {"tagZero", Kind::tag, 0, 0.5},
    {"menuInfinite", Kind::menu, inf, 0.34},
    {"menuZero", Kind::menu, 0, 0.5},
};

class MementoCardTest : public ::testing::TestWithParam<CardCase> {};

TEST_P(MementoCardTest, TheAspectSetsTheCardWidth) {
    const CardCase& c = GetParam();
    const auto root = modelOf(c.kind, c.aspect);
    // `w` is the width of one page and `W` that of the whole card, two pages for a menu. At w =
    // 0.4 the menu's two bases are 0.89 and 0.85 wide, the tag's 0.49 and 0.45.
    const double w = c.width, W = c.kind == Kind::tag ? w : 2 * w;
    const double F = c.kind == Kind::tag ? 0.84 : 0.78;
    const Nodes& children = root->childNodes();
    // Two bases and then one group per page; the assertion also guards the indexing below.
    ASSERT_EQ(children.size(), c.kind == Kind::tag ? 3u : 4u);
    EXPECT_NEAR(boxOf(*children[0])->width, W + 0.09, 1e-12);
    EXPECT_NEAR(boxOf(*children[1])->width, W + 0.05, 1e-12);
    for (const auto& page : groupsOf(root)) {
        const Nodes& parts = page->childNodes();
        EXPECT_NEAR(boxOf(*parts[0])->width, w, 1e-12);
        EXPECT_EQ(boxOf(*parts[0])->height, F);
        EXPECT_EQ(boxOf(*parts[0])->chamferRadius, 0.006);
        EXPECT_NEAR(boxOf(*parts[1])->width, w - 0.025, 1e-12);
        EXPECT_EQ(colorOf(*parts[1]), accent);
        EXPECT_NEAR(boxOf(*parts[2])->width, 0.4 * w, 1e-12);
        EXPECT_NEAR(boxOf(*parts[3])->width, 0.68 * w, 1e-12);
        for (const auto& part : parts) EXPECT_EQ(finishOf(materialOf(*part)), Finish::enamel);
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, MementoCardTest, ::testing::ValuesIn(cardCases));

TEST(MementoCardTest, TheTagHangsOnAStringAndCarriesABarcode) {
    const Nodes tag = groupsOf(modelOf(Kind::tag, 2.2));
    ASSERT_EQ(tag.size(), 1u);
    EXPECT_EQ(tag[0]->position(), (geo::Vec3d{0, 0.102, 0}));
    EXPECT_EQ(tag[0]->eulerAngles(), (geo::Vec3d{0, 0, 0}));
    const Nodes& parts = tag[0]->childNodes();
    // Card and face, six more parts, the two rings of the string, and fifteen bars from index 10
    // on.
    ASSERT_EQ(parts.size(), 2u + 6 + 2 + 15);
    EXPECT_EQ(kindsOf(parts, 8, 2), (std::vector<std::string>{"torus #A98039", "torus #75452D"}));
    std::vector<double> bars;
    for (std::size_t i = 10; i < parts.size(); ++i) bars.push_back(boxOf(*parts[i])->width);
    // Every third bar is wide, beginning with the first.
    EXPECT_EQ(bars, (std::vector<double>{0.014, 0.007, 0.007, 0.014, 0.007, 0.007, 0.014, 0.007,
                                         0.007, 0.014, 0.007, 0.007, 0.014, 0.007, 0.007}));
    // At an even pitch of 0.017 this start puts the eighth of the fifteen bars at x = 0, centring
    // the code on the tag.
    EXPECT_EQ(parts[10]->position().x, 0.017 * -7);
}

TEST(MementoCardTest, TheMenuStandsHalfOpenOnItsSpine) {
    const Nodes pages = groupsOf(modelOf(Kind::menu, 1));
    ASSERT_EQ(pages.size(), 2u);
    for (int p = 0; p < 2; ++p) {
        // The side of the page: -1 to the left, 1 to the right. It mirrors both the turn and the
        // offset.
        const int s = p == 0 ? -1 : 1;
        EXPECT_EQ(pages[p]->eulerAngles(), (geo::Vec3d{0, -0.31 * s, 0}));
        EXPECT_EQ(pages[p]->position(), (geo::Vec3d{0, 0.102, -0.067}));
        const Nodes& parts = pages[p]->childNodes();
        ASSERT_EQ(parts.size(), 2u + 6 + 1);
        // Both pages share one pivot, and 0.2 is half the page width of 0.4, so the inner edge of
        // each lies on that pivot and the pages meet there at any opening angle.
        EXPECT_NEAR(parts[0]->position().x, 0.2 * s, 1e-12);
        EXPECT_EQ(kindsOf(parts, 8, 1), (std::vector<std::string>{"cylinder #A74E3D"}));
    }
}

}  // namespace
}  // namespace qv
