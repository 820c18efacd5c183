/*
 * Checks how a cut-out picture of a statue is turned into a 3D model, in two stages. The fitting
 * tests draw synthetic figures pixel by pixel and vary one proportion or colour at a time around a
 * threshold, reading back either no casting or its measured side, metal, head width and flower
 * colours. The model tests skip the pixels: they hand a ready casting to the sculpture, build it
 * as seated or armoured, and then look at the body's children. Those children are mostly found by
 * index, so adding or reordering parts in the sculpture shifts the positions expected here. A last
 * test runs the whole path from pixels to the scaled root node.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "main/keepsakes/objects/StatueDetail.h"
#include "main/keepsakes/objects/StatueSculpture.h"
#include "platform/scene/Geometry.h"
#include "tests/main/keepsakes/objects/CraftGrid.h"

namespace qv {
namespace {

using StatueSculpture::Casting;
using StatueSculpture::detail::Sculpture;
using test::Rgb;

constexpr Rgb bronze{150, 100, 70};
constexpr Rgb verdigris{60, 120, 110};
constexpr Rgb blossom{230, 60, 120};

// A frontal figure: head, trunk, a broader body and a base, top to bottom. An arm raised
// beside the trunk leaves a gap in `armRows` of the rows between a third and a half of the
// height; a patinated figure has a dark band across its head.
struct StatueSpec {
    // The proportions below are derived from W and H, so a case that changes only the size keeps
    // the same figure.
    std::int64_t W = 60, H = 60;
    Rgb color = bronze;
    // A negative armSide draws the arm on the left, anything else on the right. Rows are counted
    // down from H/3 and stop at H/2, so at H = 60 the default of 10 fills the whole trunk zone,
    // rows 20 to 29.
    int armRows = 10, armSide = -1;
    bool darkBand = false;
    std::int64_t head = -1, body = -1, base = -1;  // −1: W/3, 2W/3, 5W/6
    int flowers = 0;                               // the first base pixels in scan order
};

test::DrawnGrid statueGrid(const StatueSpec& s) {
    const std::int64_t W = s.W, H = s.H;
    // For the default 60 × 60 grid this gives head 20, body 40, base 50 and trunk 30. The trunk
    // has no override, so cases that change the other widths leave the arm and its gap where they
    // are.
    const std::int64_t head = s.head < 0 ? W / 3 : s.head, body = s.body < 0 ? (2 * W) / 3 : s.body,
                       base = s.base < 0 ? (5 * W) / 6 : s.base, trunk = W / 2;
    test::DrawnGrid grid(W, H);
    for (std::int64_t y = 0; y < H; ++y) {
        // The topmost rows are narrowed to four fifths of the head, 16 pixels instead of 20, which
        // rounds off the crown.
        if (y < H / 12) {
            grid.centred(y, (4 * head) / 5, s.color);
        } else if (y < H / 3) {
            // The band covers the lower part of the head zone only: rows 10 to 19 of 60. The
            // silhouette is the same with or without it, so only colour tells the two figures
            // apart.
            const bool dark = s.darkBand && y >= H / 6;
            grid.centred(y, head, dark ? Rgb{20, 30, 30} : s.color);
        } else if (y < H / 2) {
            grid.centred(y, trunk, s.color);
            if (y - H / 3 < s.armRows) {
                // At W = 60 the gap is 5 and the arm 6 columns; the trunk spans columns 15 to 44,
                // so a left arm covers 4 to 9 and a right arm 50 to 55. The + 1 keeps both at
                // least one pixel wide however small the grid is.
                const std::int64_t gap = W / 14 + 1, arm = W / 12 + 1;
                const std::int64_t left = (W - trunk) / 2, right = left + trunk;
                if (s.armSide < 0) {
                    grid.run(y, left - gap - arm, left - gap, s.color);
                } else {
                    grid.run(y, right + gap, right + gap + arm, s.color);
                }
            }
        } else {
            grid.centred(y, y < (3 * H) / 4 ? body : base, s.color);
        }
    }
    // Flowers recolour pixels that the base already covers, so the outline and the pixel count
    // stay as they were. Both loops test the running count, which makes the number exact: 19
    // flowers take columns 5 to 23 of row 45.
    int painted = 0;
    for (std::int64_t y = (3 * H) / 4; y < H && painted < s.flowers; ++y) {
        const std::int64_t x0 = (W - base) / 2;
        for (std::int64_t x = x0; x < x0 + base && painted < s.flowers; ++x, ++painted) {
            grid.set(x, y, blossom);
        }
    }
    return grid;
}

// An empty result means the drawn figure was refused by one of the gates; the tests don't learn
// which one, so each refused case has to break a single rule.
std::optional<Casting> cast(const StatueSpec& spec) {
    return Casting::fit(statueGrid(spec).pixels());
}

TEST(StatueCastingTest, ShapeGates) {
    struct Case {
        std::int64_t W, H;
        bool fits;
    };
    // Both width limits are exclusive: 30/60 and 72/60 are refused, while 31/60 and 71/60 pass.
    // The height limit is inclusive at 48.
    const Case cases[] = {
        {47, 47, false},                                    // too short
        {48, 48, true},  {30, 60, false},                   // exactly half as wide as tall
        {31, 60, true},  {71, 60, true},  {72, 60, false},  // exactly six fifths
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cast({.W = c.W, .H = c.H}).has_value(), c.fits) << c.W << "x" << c.H;
    }
}

TEST(StatueCastingTest, SilhouetteGates) {
    struct Case {
        const char* name;
        StatueSpec spec;
        bool fits;
    };
    // The second figure with a changed head also gets a body of 50, because 50/30 still exceeds
    // one and a half and so leaves the head as the only reason to refuse it. In the next case 30
    // is exactly 1.5 × 20, which is not enough: the body must be strictly wider than that.
    const Case cases[] = {
        {"seated bronze", {}, true},
        {"head too narrow", {.head = 12}, false},
        {"head too wide", {.head = 30, .body = 50}, false},
        {"body not half again as wide as the head", {.head = 20, .body = 30}, false},
        {"base too narrow", {.base = 40}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(cast(c.spec).has_value(), c.fits) << c.name;
}

TEST(StatueCastingTest, BronzeAndPatina) {
    // The accepted patina figure, from which the refused ones below each change one thing. Its
    // body takes 48 of 60 columns, where the refused one takes 45, and its base 50, where the
    // refused one takes 57.
    const StatueSpec patina{
        .color = verdigris, .armRows = 0, .darkBand = true, .body = 48, .base = 50};
    struct Case {
        const char* name;
        StatueSpec spec;
        // −1 and 1 name the side of the raised hand of a bronze, 0 stands for a patinated figure,
        // and nullopt means that no casting is fitted at all.
        std::optional<double> raisedHand;
    };
    // Each row with an arm gap moves the side score by one, so with H = 60 the limit H/20 is
    // reached by 3 rows and missed by 2. The patina with an arm gap keeps the default 10 rows,
    // which would be plenty for a side, yet its result must still be 0.
    const Case cases[] = {
        {"arm raised on the left", {.armSide = -1}, -1},
        {"arm raised on the right", {.armSide = 1}, 1},
        {"side score exactly -H/20", {.armRows = 3, .armSide = -1}, -1},
        {"side score exactly +H/20", {.armRows = 3, .armSide = 1}, 1},
        {"side score below H/20", {.armRows = 2}, std::nullopt},
        {"bronze without a raised arm is not patina either", {.armRows = 0}, std::nullopt},
        {"patina", patina, 0},
        {"patina with an arm gap stays patina",
         {.color = verdigris, .darkBand = true, .body = 48, .base = 50},
         0},
        {"patina without its dark band",
         {.color = verdigris, .armRows = 0, .body = 48, .base = 50},
         std::nullopt},
        {"patina body too narrow",
         {.color = verdigris, .armRows = 0, .darkBand = true, .body = 45, .base = 50},
         std::nullopt},
        {"patina base as wide as the cut-out",
         {.color = verdigris, .armRows = 0, .darkBand = true, .body = 48, .base = 57},
         std::nullopt},
    };
    for (const auto& c : cases) {
        const auto casting = cast(c.spec);
        // Folding the missing casting into the optional lets one comparison cover both the refusal
        // and the side, without dereferencing an empty result.
        EXPECT_EQ(casting ? std::optional{casting->raisedHand} : std::nullopt, c.raisedHand)
            << c.name;
    }
}

TEST(StatueCastingTest, SideIsToldByPixelCountsNotColumns) {
    // Without an arm this bronze would give no casting, so the side found below can come only from
    // the gap drawn by hand.
    test::DrawnGrid grid = statueGrid({.armRows = 0});
    // Rows 20…29: 20 pixels, a gap at columns 22…26 (left of the centre), then 5 pixels. The gap
    // comes after the first half of the row's pixels: +1.
    for (std::int64_t y = 20; y < 30; ++y) {
        // The trunk already fills columns 15 to 44 and would close the gap, so the row is emptied
        // first.
        grid.clear(y, 0, 60);
        grid.run(y, 2, 22, bronze);
        grid.run(y, 27, 32, bronze);
    }
    const auto casting = Casting::fit(grid.pixels());
    ASSERT_TRUE(casting);
    EXPECT_EQ(casting->raisedHand, 1);
}

TEST(StatueCastingTest, MetalHeadWidthAndFlowers) {
    struct Case {
        const char* name;
        StatueSpec spec;
        geo::Vec3f metal;
        double head;
        std::size_t flowers;
    };
    // The metal is scaled as a whole, which keeps its hue: 128/80 = 1.6 turns {80, 50, 40} into
    // {128, 80, 64}, and 200/250 = 0.8 dims the bright one. The head is measured against 0.36 of
    // the width: 20/21.6 is about 0.93, while 13/21.6 ≈ 0.60 and 29/21.6 ≈ 1.34 run into the
    // clamps. The wide head needs a body of 44, just over 1.5 × 29 = 43.5, to be fitted. For
    // flowers the limit is 60 · 60/200 = 18.
    const Case cases[] = {
        {"bronze as it is", {}, {150, 100, 70}, 20 / (0.36 * 60), 0},
        {"a dark casting is brightened to 128",
         {.color = {80, 50, 40}},
         {128, 80, 64},
         20 / (0.36 * 60),
         0},
        {"a bright casting is dimmed to 200",
         {.color = {250, 220, 200}},
         {200, 176, 160},
         20 / (0.36 * 60),
         0},
        {"narrow head clamped", {.head = 13}, {150, 100, 70}, 0.82, 0},
        {"wide head clamped", {.head = 29, .body = 44}, {150, 100, 70}, 1.16, 0},
        {"exactly W·H/200 flower pixels are dropped",
         {.flowers = 18},
         {150, 100, 70},
         20 / (0.36 * 60),
         0},
        {"one more keeps them all", {.flowers = 19}, {150, 100, 70}, 20 / (0.36 * 60), 19},
    };
    for (const auto& c : cases) {
        const auto casting = cast(c.spec);
        ASSERT_TRUE(casting) << c.name;
        EXPECT_EQ(casting->metal, c.metal) << c.name;
        EXPECT_DOUBLE_EQ(casting->head, c.head) << c.name;
        EXPECT_DOUBLE_EQ(casting->width, 1.0);
        EXPECT_EQ(casting->flowers.size(), c.flowers) << c.name;
    }
    const auto flowered = cast({.flowers = 19});
    EXPECT_EQ(flowered->flowers.front(), (geo::Vec3f{230, 60, 120}));
}

// The two widths are 1, so positions and scales in the model tests come out unscaled.
Casting seatedCasting(double raisedHand, std::vector<geo::Vec3f> flowers = {}) {
    return Casting{raisedHand, 1.0, 1.0, {150, 100, 70}, std::move(flowers)};
}

// Only for nodes that carry a geometry with a material, since both pointers are dereferenced
// unchecked.
const scene::Material& materialOf(const scene::Node& node) {
    return *node.geometry()->firstMaterial();
}

TEST(StatueModelTest, RaisedHandMirrors) {
    // Multiplying the expected x positions and sideways angles by rh lets one set of numbers check
    // both mirror images.
    for (double rh : {-1.0, 1.0}) {
        Sculpture sculpture(seatedCasting(rh));
        sculpture.seated();
        const auto& parts = sculpture.body()->childNodes();
        // An ASSERT, because the fixed indices below would otherwise read past the end of a
        // shorter list.
        ASSERT_EQ(parts.size(), 27u);
        // Each side: knee, shoulder, upper arm, four forearm pieces; the left side first.
        const std::size_t raised = rh < 0 ? 2 : 9, resting = rh < 0 ? 9 : 2;
        EXPECT_DOUBLE_EQ(parts[raised + 2]->position().x, 0.329 * rh);
        EXPECT_DOUBLE_EQ(parts[raised + 2]->eulerAngles().y, -0.13 * rh);
        EXPECT_DOUBLE_EQ(parts[resting + 2]->position().x, -0.213 * rh);
        EXPECT_DOUBLE_EQ(parts[resting + 2]->eulerAngles().y, -0.81 * -rh);
        // The raised forearm's four pieces share one x and have no rotation, whereas the resting
        // ones step towards the middle: for rh = −1 their x runs from 0.198 down to 0.105.
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(parts[raised + 3 + i]->position().x, 0.322 * rh);
            EXPECT_EQ(parts[raised + 3 + i]->eulerAngles(), geo::Vec3d{});
            EXPECT_DOUBLE_EQ(parts[resting + 3 + i]->position().x,
                             -(0.198 - 0.031 * double(i)) * rh);
            EXPECT_DOUBLE_EQ(parts[resting + 3 + i]->eulerAngles().y, 0.72 * rh);
        }
        // Palm, fingers and thumb on the raised side; the drape rings tilt with it.
        EXPECT_DOUBLE_EQ(parts[17]->position().x, 0.318 * rh);
        for (std::size_t k = 18; k < 22; ++k) EXPECT_GT(parts[k]->position().x * rh, 0.26);
        EXPECT_DOUBLE_EQ(parts[22]->eulerAngles().z, 0.44 * rh);
        for (std::size_t k = 23; k < 26; ++k) {
            EXPECT_DOUBLE_EQ(parts[k]->eulerAngles().z, 0.31 * rh);
        }
        EXPECT_EQ(parts[26]->name(), "head");
    }
}

TEST(StatueModelTest, HeadFeaturesAndCurls) {
    Sculpture sculpture(seatedCasting(1));
    sculpture.seated();
    const auto head = sculpture.body()->childNode("head", false);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->position(), (geo::Vec3d{0, 0.821, 0.026}));
    EXPECT_EQ(head->eulerAngles(), (geo::Vec3d{0.1, 0, 0}));
    // The curls are recognised by their exact scale, so another head part given the same scale
    // would be counted too. The expected 104 curls and 14 other parts make 118 children.
    std::size_t curls = 0;
    for (const auto& part : head->childNodes()) {
        curls += part->scale() == geo::Vec3d{0.025, 0.023, 0.025};
    }
    EXPECT_EQ(curls, 24u + 23 + 21 + 17 + 12 + 6 + 1);
    EXPECT_EQ(head->childNodes().size(), 14u + curls);
    // The face shell's seam lies at the back; the shell is deepened.
    const auto& face = *head->childNodes()[0];
    EXPECT_DOUBLE_EQ(face.scale().z, 1.04);
    const auto* v = face.geometry()->as<scene::Mesh>()->source(scene::Semantic::vertex);
    EXPECT_NEAR(v->vec3(0).z, -0.055f, 1e-6f);
    EXPECT_NEAR(v->vec3(0).x, 0, 1e-6f);
}

TEST(StatueModelTest, FlowerOfferings) {
    std::vector<geo::Vec3f> colours;
    // The red channel holds the colour's own index, so a blossom's material reveals which entry it
    // was given.
    for (int i = 0; i < 64; ++i) colours.push_back({float(i), 200, 100});
    Sculpture sculpture(seatedCasting(1, colours));
    sculpture.seated();
    const auto& parts = sculpture.body()->childNodes();
    // Two leaf clumps, then 32 blossoms of three petals and a heart.
    ASSERT_EQ(parts.size(), 27u + 2 + 32 * 4);
    EXPECT_EQ(*materialOf(*parts[27]).diffuse.color(),
              scene::Color::genericRGB(63 / 255.0, 86 / 255.0, 42 / 255.0));
    for (std::size_t k = 0; k < 32; ++k) {
        // Blossom k occupies four consecutive children: petals at 0, 1 and 2 from here and the
        // heart at 3. The 27 figure parts and two leaf clumps come first, so the last blossom, k =
        // 31, starts at 153 and ends at 156.
        const std::size_t petal = 29 + 4 * k;
        // Blossom k takes colour 2k of the 64; its three petals share one material.
        EXPECT_EQ(materialOf(*parts[petal]).diffuse.color()->r, double(float(2 * k)) / 255.0);
        // This compares the material pointers, not their colours: equal but separate materials
        // would fail.
        EXPECT_EQ(parts[petal]->geometry()->firstMaterial(),
                  parts[petal + 2]->geometry()->firstMaterial());
        EXPECT_EQ(parts[petal + 1]->eulerAngles().z, std::numbers::pi / 3);
        EXPECT_DOUBLE_EQ(parts[petal + 3]->position().z, parts[petal]->position().z + 0.018);
        EXPECT_EQ(parts[petal]->position().x < 0, k % 2 == 0);
    }
    // One colour serves every blossom.
    Sculpture single(seatedCasting(-1, {{240, 40, 90}}));
    single.seated();
    for (std::size_t k = 0; k < 32; ++k) {
        EXPECT_EQ(materialOf(*single.body()->childNodes()[29 + 4 * k]).diffuse.color()->r,
                  double(240.0f) / 255.0);
    }
}

TEST(StatueModelTest, ArmouredFigure) {
    // The second value, 1.1, reappears as the head's scale in x and z, while its height stays 1.
    Sculpture sculpture(Casting{0, 1.1, 1.0, {64, 128, 117}, {}});
    sculpture.armored();
    const auto head = sculpture.body()->childNode("head", false);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->scale(), (geo::Vec3d{1.1, 1, 1.1}));
    EXPECT_EQ(head->eulerAngles(), (geo::Vec3d{0.16, -0.25, 0.2}));
    // Helmet, then the two eye-piece holders, the left one 0.68 the size of the right.
    ASSERT_EQ(head->childNodes().size(), 3u);
    const auto& left = *head->childNodes()[1];
    const auto& right = *head->childNodes()[2];
    EXPECT_EQ(left.scale(), (geo::Vec3d{0.68, 1, 0.68}));
    EXPECT_EQ(right.scale(), (geo::Vec3d{1, 1, 1}));
    EXPECT_DOUBLE_EQ(left.position().x, -0.077);
    EXPECT_EQ(left.eulerAngles(), (geo::Vec3d{std::numbers::pi / 2, 0, 0}));
    EXPECT_EQ(left.childNodes().size(), 4u);
    // Pedestal, 14 blocks with a stud each, cuirass, neck, 4 collar rings, 2 × (arm, pauldron,
    // 7 rivets), medallion, back plate, 5 ribs, head, 22 blooms of patina.
    EXPECT_EQ(sculpture.body()->childNodes().size(), 1u + 28 + 1 + 1 + 4 + 18 + 1 + 1 + 5 + 1 + 22);
    // The blooms are added last, so the final child is one of them. The expected colour multiplies
    // in float and divides in double, because the comparison is exact and another order of
    // rounding could miss it.
    const auto& bloom = *sculpture.body()->childNodes().back();
    EXPECT_EQ(*materialOf(bloom).diffuse.color(),
              scene::Color::genericRGB(double(64 * 0.39f) / 255, double(128 * 0.85f) / 255,
                                       double(117 * 0.74f) / 255));
}

TEST(StatueModelTest, MakeScalesTheBodyByTheCutOutsWidth) {
    // 48/60 gives the 0.8 in x and z; the height is left at 1 and the body is lowered by half a
    // unit.
    const auto root = StatueSculpture::make(statueGrid({.W = 48, .H = 60}).pixels());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "statue");
    ASSERT_EQ(root->childNodes().size(), 1u);
    const auto& body = *root->childNodes()[0];
    EXPECT_EQ(body.scale(), (geo::Vec3d{0.8, 1, 0.8}));
    EXPECT_EQ(body.position(), (geo::Vec3d{0, -0.5, 0}));

    // A bronze without a raised arm fits no casting, and make passes that on as a null root.
    EXPECT_EQ(StatueSculpture::make(statueGrid({.armRows = 0}).pixels()), nullptr);
    // The edge material is 1.26 times the metal, unclamped.
    Sculpture bright(seatedCasting(1));
    bright.seated();
    const auto& brow = *bright.body()->childNode("head", false)->childNodes()[4];
    // The red channel is 1.26 × 150 = 189 of 255, about 0.74. The stored double is narrowed to
    // float so that it can be compared with the float product within a few rounding steps.
    EXPECT_FLOAT_EQ(float(materialOf(brow).diffuse.color()->r), 1.26f * 150 / 255);
    EXPECT_DOUBLE_EQ(materialOf(brow).shininess, 0.38);  // brass
}

}  // namespace
}  // namespace qv
