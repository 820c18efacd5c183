/*
 * Builds sushi trays and grills from short portion lists and checks the scene graph that
 * MealFit::model() returns: names, sizes, colours, finishes and texture bytes. The tests address
 * parts by position: the root's first child is the tray, the stand follows at fixed indices, and
 * the tray holds two cleats, its surface parts and then the named servings. trayOf, surfaceOf,
 * servingsOf and sizeOf encode that layout, so a change in build order must be matched there and
 * in the tests that use indices. Many expected sizes are fractions of the width and depth read
 * back from the model. A record of exactly two portions takes the pair variant of the board.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "main/keepsakes/dioramas/food/MealDetail.h"
#include "main/keepsakes/dioramas/food/MealFit.h"
#include "tests/main/keepsakes/dioramas/food/FoodModelSupport.h"

namespace qv {
namespace {

using test::boxOf;
using test::colorOf;
using test::finishOf;
using test::materialOf;
using test::primitive;
using test::PrintTo;
using Portion = MealFit::Portion;
using NodePtr = std::shared_ptr<scene::Node>;

constexpr double pi = std::numbers::pi;
// Shared by every record here. No expected value has a term from it; they follow from the portions
// and the grill flag.
const geo::Rect bounds{{0.1, 0.2}, {0.6, 0.5}};

// The default colour has a green value of 0x78, or 120, which is too low for the pale look, so a
// test that needs a pale piece has to pass a colour.
Portion at(double x, double z, double width = 0.3, std::int64_t color = 0xE07860, double yaw = 0) {
    return {.x = x, .z = z, .width = width, .color = color, .yaw = yaw};
}

// The count of two is what selects the pair board, its steeper tilt and the pair look of the fish.
// Adding a piece here would change what every test using it checks.
const std::vector<Portion> pairPortions{at(-0.25, 0.02, 0.45, 0xE07860, 0.1),
                                        at(0.25, -0.02, 0.45, 0xC83A3A, -0.1)};
// The three x values differ, which lets a test recognise each serving and its order by position.
// The middle piece is both pale and turned, so colour and yaw are exercised too.
const std::vector<Portion> threePortions{at(-0.35, -0.1), at(0, 0.12, 0.3, 0xF0B4A0, 0.3),
                                         at(0.35, -0.08)};

MealFit sushi(std::vector<Portion> portions) {
    return {bounds, false, std::move(portions)};
}
MealFit grill(std::vector<Portion> portions) {
    return {bounds, true, std::move(portions)};
}

// Returns a reference, not a copy, so the root has to stay alive while it is used. The root must
// have a child: the bare root of an invalid record can't be passed here.
const NodePtr& trayOf(const NodePtr& root) {
    return root->childNodes().front();
}
// The tray's own surface parts: everything after the two cleats and before the servings.
std::vector<NodePtr> surfaceOf(const NodePtr& root) {
    // The copies share ownership of the nodes, so the parts stay usable after a temporary root is
    // gone. Order is kept, and the tests rely on it when they index the result.
    std::vector<NodePtr> parts;
    for (const auto& child : trayOf(root)->childNodes())
        if (!child->name()) parts.push_back(child);
    // Skips the two cleats by count, not by kind. The tray must hold at least two unnamed
    // children, or the range would start past its end.
    return {parts.begin() + 2, parts.end()};
}
std::vector<NodePtr> servingsOf(const NodePtr& root) {
    std::vector<NodePtr> servings;
    for (const auto& child : trayOf(root)->childNodes())
        if (child->name() == "serving") servings.push_back(child);
    return servings;
}
// The tray's width and depth, read from the board's base or the grill's body.
struct TraySize {
    double width, depth;
};
// The base has to be the first surface part and a box. The box's length runs along z, which is why
// it gives the depth.
TraySize sizeOf(const NodePtr& root) {
    const auto* base = boxOf(*surfaceOf(root).front());
    return {base->width, base->length};
}

// --- The frame ---

TEST(MealModelTest, InvalidRecordsGiveTheirNamedRootAlone) {
    // Each record breaks one rule: a single portion is too few, a width of 0.05 is too small, and
    // an x of 1.5 is too far out. The root keeps the name of its kind even then.
    for (const auto& [fit, name] : {std::pair{sushi({at(0, 0)}), "nigiriTray"},
                                    std::pair{grill({at(0, 0), at(0, 0, 0.05)}), "grillTray"},
                                    std::pair{sushi({at(0, 0), at(1.5, 0)}), "nigiriTray"}}) {
        ASSERT_FALSE(fit.valid());
        const auto root = fit.model();
        EXPECT_EQ(root->name(), name);
        EXPECT_TRUE(root->childNodes().empty());
    }
}

TEST(MealModelTest, OnlyTheRootAndTheServingsAreNamed) {
    for (const auto& fit : {sushi(threePortions), grill(threePortions)}) {
        const auto root = fit.model();
        EXPECT_EQ(root->name(), fit.grill() ? "grillTray" : "nigiriTray");
        // The tray, six mount parts a side, two braces with their pins and the cross bar.
        ASSERT_EQ(root->childNodes().size(), 14u);
        int servings = 0;
        // Walks the whole tree, not just the tray, so a name given to any part deeper down, such
        // as a slice inside a serving, fails here. The root is skipped because its own name was
        // checked above.
        for (const auto& node : root->hierarchy()) {
            if (node == root || !node->name()) continue;
            EXPECT_EQ(*node->name(), "serving");
            EXPECT_EQ(node->parent(), trayOf(root));
            ++servings;
        }
        EXPECT_EQ(servings, 3);
        EXPECT_EQ(servingsOf(root).size(), 3u);
        // Served last, in record order.
        const auto& tray = trayOf(root)->childNodes();
        // Counts back from the end, so the test holds however many surface parts come before the
        // servings. With three servings, k = 0 reads the third child from the end.
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(tray[tray.size() - 3 + k]->position().x, threePortions[k].x, 1e-12);
    }
}

// PrintToStringParamName makes each test's suffix from what PrintTo prints for the case, so that
// text has to be unique within the suite and hold only letters, digits and underscores.
struct TiltCase {
    const char* name;
    MealFit fit;
    double tilt;
};

class MealTiltTest : public ::testing::TestWithParam<TiltCase> {};

TEST_P(MealTiltTest, TheTrayLeansBackWithItsFrontEdgeRaised) {
    const auto root = GetParam().fit.model();
    const auto& tray = *trayOf(root);
    const double t = GetParam().tilt;
    EXPECT_EQ(tray.eulerAngles(), (geo::Vec3d{t, 0, 0}));
    const double d = sizeOf(root).depth;
    // Turning by t about x lowers the front edge by sin(t) · d / 2 from the tray's centre, so the
    // centre is raised by the same amount plus 0.045. For a depth of 0.6 and a tilt of 0.34 that
    // is 0.100 + 0.045 = 0.145. Without the first term the front edge would sink below the ground.
    EXPECT_DOUBLE_EQ(tray.position().y, std::sin(t) * d * 0.5 + 0.045);
    // The tray's front edge, at the bottom of its frame, is 0.045 above the ground.
    EXPECT_NEAR(tray.convertPosition({0, 0, d / 2}, root.get()).y, 0.045, 1e-12);
}

// The portion count changes the tilt of a sushi board, 0.56 for two and 0.51 for more, but not
// that of a grill, so both grill sizes are listed with 0.34.
INSTANTIATE_TEST_SUITE_P(Kinds, MealTiltTest,
                         ::testing::Values(TiltCase{"pair", sushi(pairPortions), 0.56},
                                           TiltCase{"sushiPlatter", sushi(threePortions), 0.51},
                                           TiltCase{"grillPair", grill(pairPortions), 0.34},
                                           TiltCase{"grillOfThree", grill(threePortions), 0.34}),
                         ::testing::PrintToStringParamName());

struct SizeCase {
    const char* name;
    std::vector<Portion> portions;
    double width, depth;
};

class MealTraySizeTest : public ::testing::TestWithParam<SizeCase> {};

// The tray is centred on the origin, not on its pieces: the farthest reach on either side is
// doubled and 0.15 is added. In deepRows the pieces stand at x = 0 and 0.1, and the width is 2 ·
// (0.177 + 0.1) + 0.15 = 0.704. In depthFloor the pieces alone would need a depth of 0.368, less
// than 0.48 · 1.304 = 0.626, so the floor wins.
TEST_P(MealTraySizeTest, TheTrayFitsEveryPieceWithAMargin) {
    const auto size = sizeOf(sushi(GetParam().portions).model());
    EXPECT_NEAR(size.width, GetParam().width, 1e-12);
    EXPECT_NEAR(size.depth, GetParam().depth, 1e-12);
}

// A piece reaches 0.59 of its width along its own axis and 0.33 across it.
INSTANTIATE_TEST_SUITE_P(Reaches, MealTraySizeTest,
                         ::testing::Values(
                             // Pieces near z = 0: the depth is held at 0.48 of the width.
                             SizeCase{"depthFloor",
                                      {at(-0.4, 0), at(0.4, 0.01)},
                                      2 * (0.177 + 0.4) + 0.15,
                                      0.48 * (2 * (0.177 + 0.4) + 0.15)},
                             SizeCase{"deepRows",
                                      {at(0, -0.5), at(0.1, 0.5)},
                                      2 * (0.177 + 0.1) + 0.15,
                                      2 * (0.099 + 0.5) + 0.15},
                             // Turned a quarter, a piece reaches across with its short side.
                             SizeCase{"turnedPiece",
                                      {at(0, -0.5, 0.5, 0xE07860, pi / 2),
                                       at(0, 0.5, 0.5, 0xE07860, -pi / 2)},
                                      2 * 0.165 + 0.15,
                                      2 * (0.295 + 0.5) + 0.15}),
                         ::testing::PrintToStringParamName());

// --- The stand ---

class MealStandTest : public ::testing::TestWithParam<TiltCase> {};

// The root's children are the tray at 0, the front foot bar and its two legs at 1 to 3, the same
// for the back at 4 to 6, a brace with its front and back pin at 7 to 9 and again at 10 to 12, and
// the cross bar at 13.
TEST_P(MealStandTest, LegsReachFromTheGroundIntoTheirCleats) {
    const auto root = GetParam().fit.model();
    const auto& parts = root->childNodes();
    const double t = GetParam().tilt, d = sizeOf(root).depth, w = sizeOf(root).width;
    // A leg ends at a point 0.02 under the tray's plane and 0.37 of the depth from its centre. The
    // tray's centre is at 0.045 + 0.5 · d · sin(t), and the turn takes off 0.37 · d · sin(t) in
    // front, leaving 0.13, and adds it at the back, giving 0.87. The 0.02 shrinks to 0.02 · cos(t)
    // in height.
    const double front = 0.045 + 0.13 * d * std::sin(t) - 0.02 * std::cos(t);
    const double back = 0.045 + 0.87 * d * std::sin(t) - 0.02 * std::cos(t);
    ASSERT_GT(back, front);
    for (const auto& [first, height, z] :
         {std::tuple{1, front, 0.37 * d}, std::tuple{4, back, -0.37 * d}}) {
        // The same point's z after the turn: its distance along the tray shortens by cos(t), and
        // the 0.02 below the plane swings it back by 0.02 · sin(t). Foot bar and legs share this
        // z, so the legs stand upright.
        const double zr = z * std::cos(t) - 0.02 * std::sin(t);
        EXPECT_NEAR(boxOf(*parts[first])->length, 0.095, 1e-15);  // the foot bar
        EXPECT_NEAR(parts[first]->position().z, zr, 1e-12);
        for (const int leg : {first + 1, first + 2}) {
            EXPECT_NEAR(boxOf(*parts[leg])->height, height, 1e-12);
            // A box is placed by its centre, so half the height puts its lower end on the ground
            // at y = 0 and its upper end at the cleat.
            EXPECT_NEAR(parts[leg]->position().y, height / 2, 1e-12);
            EXPECT_NEAR(parts[leg]->position().z, zr, 1e-12);
            EXPECT_NEAR(std::abs(parts[leg]->position().x), 0.31 * w, 1e-12);
        }
    }
}

TEST_P(MealStandTest, EachBraceRunsBetweenItsPins) {
    const auto root = GetParam().fit.model();
    const auto& parts = root->childNodes();
    for (const std::size_t brace : {7u, 10u}) {
        // The ends are taken in the root's frame, the frame the pins are placed in. The lower end
        // has to meet the front pin and the upper end the back pin, so a brace built the other way
        // round fails.
        const auto [lo, hi] = test::beamEnds(*parts[brace], *root);
        const auto& frontPin = parts[brace + 1]->position();
        const auto& backPin = parts[brace + 2]->position();
        EXPECT_TRUE(test::near(lo, frontPin, 1e-12)) << lo.y << " " << lo.z;
        EXPECT_TRUE(test::near(hi, backPin, 1e-12)) << hi.y << " " << hi.z;
        // Pins at 0.64 of the front leg and 0.79 of the back leg, turned to run along x.
        EXPECT_NEAR(frontPin.y, 0.64 * boxOf(*parts[2])->height, 1e-12);
        // Leg 2 stands for both front legs and leg 5 for both back legs, as the legs of a row are
        // equally high.
        EXPECT_NEAR(backPin.y, 0.79 * boxOf(*parts[5])->height, 1e-12);
        EXPECT_EQ(parts[brace + 1]->eulerAngles(), (geo::Vec3d{0, 0, pi / 2}));
    }
    // The cross bar joins the back pins.
    EXPECT_EQ(parts[13]->position(),
              (geo::Vec3d{0, parts[9]->position().y, parts[9]->position().z}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, MealStandTest,
                         ::testing::Values(TiltCase{"pair", sushi(pairPortions), 0.56},
                                           TiltCase{"sushiPlatter", sushi(threePortions), 0.51},
                                           TiltCase{"grill", grill(threePortions), 0.34}),
                         ::testing::PrintToStringParamName());

// The stand and the tray are built separately, so each is sampled. A pair of pieces is used for
// both kinds because only a pair board has the glass feet. The pins stay brass on a grill while
// the cross bar and cleats turn from maple to aluminium.
TEST(MealModelTest, StandAndTrayTakeTheirFinishesByColour) {
    const auto root = sushi(pairPortions).model();
    const auto& parts = root->childNodes();
    // Root builder: maple legs and frame, brass pins.
    EXPECT_EQ(finishOf(materialOf(*parts[2])), Finish::maple);
    EXPECT_EQ(colorOf(*parts[2]), 0x552E20);
    EXPECT_EQ(finishOf(materialOf(*parts[8])), Finish::brass);
    EXPECT_EQ(colorOf(*parts[13]), 0x673720);
    // Tray builder: the maple cleats, the glass feet and rims of a pair board, glaze elsewhere.
    const auto& cleat = *trayOf(root)->childNodes()[0];
    EXPECT_EQ(colorOf(cleat), 0x673720);
    EXPECT_EQ(finishOf(materialOf(cleat)), Finish::maple);
    const auto surface = surfaceOf(root);
    EXPECT_EQ(finishOf(materialOf(*surface[0])), Finish::glaze);  // the base
    EXPECT_EQ(finishOf(materialOf(*surface[1])), Finish::glass);  // a foot

    const auto grilled = grill(pairPortions).model();
    EXPECT_EQ(colorOf(*grilled->childNodes()[2]), 0x322E2A);
    EXPECT_EQ(colorOf(*grilled->childNodes()[13]), 0x605B57);
    EXPECT_EQ(finishOf(materialOf(*grilled->childNodes()[13])), Finish::aluminum);
    EXPECT_EQ(finishOf(materialOf(*grilled->childNodes()[9])), Finish::brass);
    EXPECT_EQ(finishOf(materialOf(*trayOf(grilled)->childNodes()[0])), Finish::aluminum);
}

// --- Portions ---

struct LookCase {
    const char* name;
    std::int64_t color;
    bool pair;
    geo::Vec3f fish;
    float depth;
};

class NigiriLookTest : public ::testing::TestWithParam<LookCase> {};

// A green value above 170, outside a pair, adds 20, 15 and 14 to the channels; otherwise they are
// multiplied by 1.04, 0.9 and 0.92. So 0xF0B4A0, which is (240, 180, 160), gives (260, 195, 174)
// on a platter and (249.6, 162, 147.2) in a pair. The sum isn't capped at 255. Greens of 171 and
// 170 mark the edge.
TEST_P(NigiriLookTest, PaleFishOutsideAPairIsBrightened) {
    const auto look = food::detail::nigiriLook(GetParam().color, GetParam().pair);
    EXPECT_FLOAT_EQ(look.fish.x, GetParam().fish.x);
    EXPECT_FLOAT_EQ(look.fish.y, GetParam().fish.y);
    EXPECT_FLOAT_EQ(look.fish.z, GetParam().fish.z);
    EXPECT_EQ(look.depth, GetParam().depth);
}

INSTANTIATE_TEST_SUITE_P(
    Colors, NigiriLookTest,
    ::testing::Values(LookCase{"paleOnAPlatter", 0xF0B4A0, false, {260, 195, 174}, 0.47f},
                      LookCase{"paleInAPair", 0xF0B4A0, true, {249.6f, 162, 147.2f}, 0.53f},
                      LookCase{"greenAtTheEdge", 0x10AB20, false, {36, 186, 46}, 0.47f},
                      LookCase{"greenBelowIt", 0x10AA20, false, {16.64f, 153, 29.44f}, 0.53f}),
    ::testing::PrintToStringParamName());

TEST(MealModelTest, SushiPiecesAreTunaNigiriOfTheirLooksDepth) {
    // A pale piece is 0.47 deep on a platter and 0.53 in a pair; the rice block is 0.06 less.
    for (const auto& [fit, depth] :
         {std::pair{sushi({at(-0.3, 0, 0.3, 0xF0B4A0), at(0, 0), at(0.3, 0, 0.3, 0xF0B4A0)}),
                    0.47f},
          std::pair{sushi({at(-0.3, 0, 0.3, 0xF0B4A0), at(0.3, 0, 0.3, 0xF0B4A0)}), 0.53f}}) {
        const auto root = fit.model();
        // Takes the last serving because its record is pale in both trays. The platter's middle
        // piece has the default colour and would show the deeper look.
        const auto pale = servingsOf(root).back();
        // Rice, its grains and one slice: the tuna look, no seeds.
        ASSERT_EQ(pale->childNodes().size(), 3u);
        EXPECT_FLOAT_EQ(float(boxOf(*pale->childNodes()[0])->length), depth - 0.06f);
    }
}

// The surface heights are those of the finished parts: 0.112 is where the board's top plane lies,
// and 0.296 is the upper side of the grill bars, 0.28 plus half of 0.032. Pieces are modelled one
// unit wide and scaled evenly, so the lowest point has to be taken after scaling, in the tray's
// frame.
TEST(MealModelTest, PiecesRestOnTheSurfaceTurnedAndScaled) {
    for (const auto& [fit, top] :
         {std::pair{sushi(threePortions), 0.112}, std::pair{grill(threePortions), 0.296}}) {
        const auto servings = servingsOf(fit.model());
        ASSERT_EQ(servings.size(), threePortions.size());
        for (std::size_t k = 0; k < servings.size(); ++k) {
            const Portion& p = threePortions[k];
            EXPECT_NEAR(test::lowestInParent(*servings[k]), top, 1e-9);
            EXPECT_EQ(servings[k]->eulerAngles(), (geo::Vec3d{0, p.yaw, 0}));
            EXPECT_EQ(servings[k]->scale(), (geo::Vec3d{p.width, p.width, p.width}));
            EXPECT_EQ(servings[k]->position().x, p.x);
            EXPECT_EQ(servings[k]->position().z, p.z);
        }
    }
}

TEST(MealModelTest, GrillPiecesShowTheirLighterLumpsAtTheSamePlaces) {
    const auto servings = servingsOf(grill({at(-0.3, 0, 0.4, 0x8A4A2E), at(0.3, 0)}).model());
    const auto& piece = servings.front()->childNodes();
    // One body and five groups of three: a mark, a lump at the back and a lump in front. That
    // gives 1 + 5 · 3 = 16 and the index steps of 3 below.
    ASSERT_EQ(piece.size(), 16u);
    EXPECT_EQ(colorOf(*piece[0]), 0x8A4A2E);
    EXPECT_NEAR(boxOf(*piece[0])->chamferRadius, 0.114, 1e-15);
    for (int i = 0; i < 5; ++i) {
        const auto& mark = *piece[1 + 3 * i];
        const auto& backLump = *piece[2 + 3 * i];
        const auto& frontLump = *piece[3 + 3 * i];
        const double x = mark.position().x;
        EXPECT_EQ(colorOf(mark), 0x692D19);
        EXPECT_NEAR(mark.eulerAngles().y, 0.3 * x + 0.19, 1e-15);
        EXPECT_EQ(backLump.position().z, -0.156);
        EXPECT_EQ(frontLump.position().z, 0.156);
        // One back lump and one front lump are lighter, at opposite ends of the piece. The
        // comparison is exact, so the model has to place that group at the literal 0.16 or -0.16;
        // a rounded sum would select the body colour.
        EXPECT_EQ(colorOf(backLump), x == -0.16 ? 0xE8A376 : 0x8A4A2E) << x;
        EXPECT_EQ(colorOf(frontLump), x == 0.16 ? 0xE8A376 : 0x8A4A2E) << x;
        EXPECT_EQ(backLump.scale(), (geo::Vec3d{1.35, 0.85 + 0.1 * std::cos(16 * x), 1.1}));
    }
    // Glazed pieces on an aluminium grill.
    for (const auto& part : piece) EXPECT_EQ(finishOf(materialOf(*part)), Finish::glaze);
}

// --- The serving board ---

TEST(MealBoardTest, APairBoardHasFeetPostsAndGlassFittings) {
    const auto surface = surfaceOf(sushi(pairPortions).model());
    // Keys are box heights in millionths, so 21000 stands for 0.021, the seven battens, and 105000
    // for 0.105, the 84 posts. Whole numbers make the map comparable without a tolerance.
    const std::map<long, int> expected{{111000, 1}, {26000, 4}, {21000, 7},
                                       {74000, 4},  {15000, 2}, {105000, 84}};
    EXPECT_EQ(test::boxHeights(surface), expected);
    // The battens carry the top's colour; the posts the rim's.
    for (const auto& part : surface) {
        const auto* box = boxOf(*part);
        if (box && std::abs(box->height - 0.021) < 1e-9) {
            EXPECT_EQ(colorOf(*part), 0x809EA1);
        }
        if (box && std::abs(box->height - 0.105) < 1e-9) {
            EXPECT_EQ(colorOf(*part), 0xADDBDC);
        }
    }
}

TEST(MealBoardTest, AnotherBoardHasBattensOfTwoWoodsAndBrassBrackets) {
    const auto root = sushi(threePortions).model();
    const auto surface = surfaceOf(root);
    const std::map<long, int> expected{{111000, 1}, {22000, 5}, {74000, 4}, {15000, 2}, {79000, 4}};
    EXPECT_EQ(test::boxHeights(surface), expected);
    const double w = sizeOf(root).width;
    // The base is part 0, so the five battens are parts 1 to 5 and alternate in colour from the
    // first. The tray here is 2 · (0.177 + 0.35) + 0.15 = 1.204 wide, which makes each batten
    // 0.1692 · 1.204 = 0.204 wide.
    for (int i = 0; i < 5; ++i) {
        const auto& batten = *surface[1 + i];
        EXPECT_NEAR(boxOf(batten)->width, 0.94 * 0.18 * w, 1e-12);
        EXPECT_EQ(colorOf(batten), i % 2 == 0 ? 0x814226 : 0x9F5B30);
        EXPECT_EQ(finishOf(materialOf(batten)), Finish::maple);
    }
    for (const auto& part : surface)
        if (colorOf(*part) == 0xCC994D) {
            EXPECT_EQ(finishOf(materialOf(*part)), Finish::brass);
        }
}

TEST(MealBoardTest, TheTopLiesFlatWithTheGrainOverItsColour) {
    for (const auto& fit : {sushi(pairPortions), sushi(threePortions)}) {
        const auto root = fit.model();
        const auto size = sizeOf(root);
        const auto surface = surfaceOf(root);
        const auto top = std::find_if(surface.begin(), surface.end(), [](const NodePtr& n) {
            return primitive<scene::Plane>(*n) != nullptr;
        });
        ASSERT_NE(top, surface.end());
        const auto* plane = primitive<scene::Plane>(**top);
        // The top is inset by 0.032 on each side, hence 0.064 off both dimensions. A plane stands
        // upright by default, so it is turned by -pi / 2 about x to face up.
        EXPECT_NEAR(plane->width, size.width - 0.064, 1e-12);
        EXPECT_NEAR(plane->height, size.depth - 0.064, 1e-12);
        EXPECT_EQ((*top)->position(), (geo::Vec3d{0, 0.112, 0}));
        EXPECT_EQ((*top)->eulerAngles(), (geo::Vec3d{-pi / 2, 0, 0}));
        const auto& material = materialOf(**top);
        EXPECT_EQ(colorOf(**top), fit.portions().size() == 2 ? 0x809EA1 : 0xBE762E);
        // The glaze ran first; the grain went on over it.
        auto underneath = material.copy();
        // The grain sits in the multiply slot, so it is replaced by white before the finish is
        // recognised. This is done on a copy, since the image of the real material is compared
        // next.
        underneath->multiply.set(scene::Color::genericGray(1));
        EXPECT_EQ(finishOf(*underneath), Finish::glaze);
        ASSERT_NE(material.multiply.image(), nullptr);
        // Compared byte for byte, so the model has to pass the plane's inset size and not the
        // tray's, along with the same pair flag and portions.
        EXPECT_EQ(material.multiply.image()->rgbaBytes(),
                  food::detail::boardTexture(plane->width, plane->height,
                                             fit.portions().size() == 2, fit.portions()));
    }
}

// Reads the red channel of an RGBA pixel from rows of 128. Pixel (64, 32) starts at byte 4 · (32 ·
// 128 + 64) = 16640.
std::uint8_t grey(const std::vector<std::uint8_t>& texture, int column, int row) {
    return texture[4 * (std::size_t(row) * 128 + column)];
}

TEST(MealBoardTest, TextureDarkensAnEllipseUnderEachPiece) {
    // Pixel centres 0.01 apart; a piece centred on pixel (64, 32), towards the back.
    const double side = 1.28;
    // Column 64 has its centre at 64.5 · 0.01 - 0.64 = 0.005 and row 32 at 32.5 · 0.01 - 0.64 =
    // -0.315, so row 0 is the back edge.
    const std::vector<Portion> piece{at(0.005, -0.315, 0.4)};
    for (const bool pair : {true, false}) {
        const auto plain = food::detail::boardTexture(side, side, pair, {});
        const auto shaded = food::detail::boardTexture(side, side, pair, piece);
        ASSERT_EQ(shaded.size(), 4u * 128 * 128);
        for (std::size_t i = 3; i < shaded.size(); i += 4) ASSERT_EQ(shaded[i], 255);
        // Under the centre: 0.42 of the plain grain.
        EXPECT_NEAR(grey(shaded, 64, 32), 0.42 * grey(plain, 64, 32), 1) << pair;
        EXPECT_LE(grey(shaded, 64, 32), 0.98 * 255 * 0.42);
        // Beyond the ellipse (half-axes 0.51 × width along, 0.30 × width across) the plain grain.
        EXPECT_EQ(grey(shaded, 64 + 21, 32), grey(plain, 64 + 21, 32));
        EXPECT_EQ(grey(shaded, 64, 32 + 13), grey(plain, 64, 32 + 13));
        EXPECT_LT(grey(shaded, 64 + 19, 32), grey(plain, 64 + 19, 32));
        EXPECT_LT(grey(shaded, 64, 32 + 11), grey(plain, 64, 32 + 11));
        // Guards the direction of z: a flipped texture would centre the ellipse on row 95 and
        // darken row 100.
        EXPECT_EQ(grey(shaded, 64, 100), grey(plain, 64, 100));
    }
    // The pair's grain at the first pixel: 0.88 · 255, truncated.
    EXPECT_EQ(grey(food::detail::boardTexture(side, side, true, {}), 0, 0), 224);
}

// --- The grill ---

TEST(MealGrillTest, EightyPartsWithBarsSpacedEvenly) {
    const auto root = grill(threePortions).model();
    const auto surface = surfaceOf(root);
    ASSERT_EQ(surface.size(), 80u);
    const double w = sizeOf(root).width, d = sizeOf(root).depth;
    std::vector<double> bars;
    for (const auto& part : surface) {
        const auto* box = boxOf(*part);
        if (box && box->height == 0.032) {
            EXPECT_EQ(box->width, w);
            EXPECT_NEAR(box->length, 0.032 * d, 1e-15);
            EXPECT_EQ(part->position().y, 0.28);
            bars.push_back(part->position().z);
        }
    }
    ASSERT_EQ(bars.size(), 18u);
    // The depth is cut into 18 equal steps with a bar in the middle of each, so the outer bars are
    // half a step inside the edge: -9 + 0.5 = -8.5 steps. A bar takes 0.032 of the depth and a
    // step about 0.056, which leaves a gap between bars.
    EXPECT_NEAR(bars.front(), -8.5 * d / 18, 1e-12);
    EXPECT_NEAR(bars.back(), 8.5 * d / 18, 1e-12);
    for (std::size_t k = 1; k < bars.size(); ++k) EXPECT_NEAR(bars[k] - bars[k - 1], d / 18, 1e-12);
}

TEST(MealGrillTest, OnlyTheCoalBedAndTheVentSlotsGlow) {
    const auto root = grill(threePortions).model();
    // The census covers the whole root, so a glowing part in the stand or a serving would also
    // fail. The loop below then ties each glow to its base colour among the surface parts.
    EXPECT_EQ(test::glowCensus(root), (std::map<std::int64_t, int>{{0x822706, 18}, {0x843211, 1}}));
    int brass = 0;
    for (const auto& part : surfaceOf(root)) {
        const auto finish = finishOf(materialOf(*part));
        if (colorOf(*part) == 0xCC994D) {
            EXPECT_EQ(finish, Finish::brass);
            ++brass;
        } else {
            EXPECT_EQ(finish, Finish::aluminum);
        }
        const std::int64_t glow = test::packed(*materialOf(*part).emission.color());
        if (glow == 0x843211) {
            EXPECT_EQ(colorOf(*part), 0xD15920);
        }
        if (glow == 0x822706) {
            EXPECT_EQ(colorOf(*part), 0xA64620);
        }
    }
    EXPECT_EQ(brass, 8);  // four lugs and four knobs
}

}  // namespace
}  // namespace qv
