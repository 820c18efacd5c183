/*
 * Feeds grids of flat food colours to FoodSculpture and checks each stage of its work.
 * Sample::measure sorts the pixels into colour tallies, classify combines those tallies with
 * labels to choose nigiri, sweets or pastry, and make builds the model for a given form after
 * testing the tallies again. The model tests rely on child order and on vertex counts, which are
 * multiples of the 70 points that Grains adds for one ellipsoid. The colours, the rows they cover
 * and the grid's aspect together decide the outcome, so they have to be changed together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "main/keepsakes/objects/FoodDetail.h"
#include "main/keepsakes/objects/FoodSculpture.h"
#include "platform/scene/Geometry.h"
#include "tests/main/keepsakes/objects/VesselGrid.h"

namespace qv {
namespace {

using FoodSculpture::detail::Grains;
using FoodSculpture::detail::Sample;
using FoodSculpture::detail::Tally;
using Form = SubjectPixels::Form;
using Labels = std::set<std::string, std::less<>>;
using test::vessel::Grid;
using test::vessel::Rgb;

// Counts as red, even when premultiplied at alpha 200.
constexpr Rgb tuna{200, 60, 50};
constexpr Rgb salmon{230, 140, 60};    // orange
constexpr Rgb streak{240, 220, 180};   // pale, and bright in the upper half
constexpr Rgb custard{200, 195, 100};  // yellow in the upper two thirds
constexpr Rgb sponge{235, 215, 170};   // pale
constexpr Rgb crust{200, 130, 60};     // golden (and orange)

Grid filled(std::int64_t width, std::int64_t height, Rgb color) {
    Grid grid(width, height);
    grid.fill(0, 0, width, height, color);
    return grid;
}

// Custard over sponge, yellow rows first; or the other way round.
Grid layered(bool yellowOnTop) {
    Grid grid(40, 40);
    // The yellow tally takes only the upper two thirds of the grid, here rows 0 … 26. Custard
    // starting at row 15 still reaches into them, so the reversed layers do contain yellow and are
    // refused for their order, not for lack of it.
    grid.fill(0, 0, 40, 15, yellowOnTop ? custard : sponge);
    grid.fill(0, 15, 40, 40, yellowOnTop ? sponge : custard);
    return grid;
}

// Salmon 60 × 40 (aspect 1.5) with `streaks` bright pixels in its upper rows and `redRows`
// rows of tuna colour at the bottom.
Grid salmonGrid(std::int64_t streaks, std::int64_t redRows = 0) {
    Grid grid = filled(60, 40, salmon);
    // Fills from the top left, 60 to a row: 40 streaks stay in row 0 and 240 fill rows 0 … 3. Both
    // lie in the upper half, the only place where bright pixels are counted.
    for (std::int64_t i = 0; i < streaks; ++i) grid.set(i % 60, i / 60, streak);
    // With no red rows the span is empty and nothing is drawn. With 20 it covers rows 20 … 39,
    // exactly 1200 of the 2400 pixels, and leaves the streaks above untouched.
    grid.fill(0, 40 - redRows, 60, 40, tuna);
    return grid;
}

Grid pastryDisc() {
    Grid grid(40, 40);
    for (std::int64_t y = 0; y < 40; ++y) {
        for (std::int64_t x = 0; x < 40; ++x) {
            // Distances are taken from pixel centres to the grid's centre. Radius 19 fills columns
            // 1 … 38 in the middle rows and leaves a clear border one pixel wide.
            if (std::hypot(x + 0.5 - 20, y + 0.5 - 20) < 19) grid.set(x, y, crust);
        }
    }
    return grid;
}

// Each pixel goes to the first of red, orange, yellow and pale that accepts it, while bright and
// golden are counted beside these. That is why one colour can score 196 twice, and why custard
// splits into 10 · 14 = 140 yellow and 4 · 14 = 56 pale pixels.
TEST(FoodSampleTest, TalliesFollowTheRuleOrder) {
    struct Case {
        std::string name;
        Rgb color;
        std::uint8_t alpha;
        std::int64_t red, orange, yellow, pale, bright, golden;
    };
    // A 14 × 14 grid of one colour: rows 0 … 9 are the upper two thirds, 0 … 6 the upper half.
    const std::vector<Case> cases{
        {"golden and orange both", {200, 120, 60}, 255, 0, 196, 0, 0, 0, 196},
        {"red before orange", {200, 100, 65}, 255, 196, 0, 0, 0, 0, 196},
        {"yellow only in the upper two thirds", custard, 255, 0, 0, 140, 56, 0, 0},
        {"bright only in the upper half", {230, 200, 150}, 255, 0, 0, 0, 196, 98, 196},
        // Premultiplied bytes at alpha 200: (157, 47, 39) is still red.
        {"premultiplied red", tuna, 200, 196, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid(14, 14);
        grid.fill(0, 0, 14, 14, c.color, c.alpha);
        const auto s = Sample::measure(grid.pixels());
        ASSERT_TRUE(s);
        // Holds for the case at alpha 200 as well, so that value already counts as opaque. The
        // next lower one, 199, is refused in the test of the opaque share.
        EXPECT_EQ(s->opaque, 196);
        EXPECT_EQ(s->red.count, c.red);
        EXPECT_EQ(s->orange.count, c.orange);
        EXPECT_EQ(s->yellow.count, c.yellow);
        EXPECT_EQ(s->pale.count, c.pale);
        EXPECT_EQ(s->bright.count, c.bright);
        EXPECT_EQ(s->golden.count, c.golden);
    }
}

TEST(FoodSampleTest, TallyKeepsTheBoxAndMean) {
    Tally t;
    EXPECT_TRUE(t.box.isNull());
    EXPECT_EQ(t.mean(), (geo::Vec3f{}));
    t.add(3, 5, {10, 20, 30});
    EXPECT_EQ(t.mean(), (geo::Vec3f{10, 20, 30}));  // a count below 2 divides by 1
    t.add(1, 2, {30, 40, 50});
    // The box is an origin and a size, and a pixel takes up a whole unit. Columns 1 … 3 and rows 2
    // … 5 therefore give 3 × 4, not 2 × 3.
    EXPECT_EQ(t.box, (geo::Rect{{1, 2}, {3, 4}}));
    EXPECT_EQ(t.mean(), (geo::Vec3f{20, 30, 40}));
}

TEST(FoodSampleTest, NeedsMoreThanAThirdOfTheGridOpaque) {
    struct Case {
        std::int64_t width, opaque;
        std::uint8_t alpha;
        bool sample;
    };
    // A third of 15 × 15 is 75, which must be exceeded: 75 fails and 76 passes. The other two
    // grids are completely filled, and fail on alpha 199 and on a width of 13.
    for (const Case& c : {Case{15, 75, 255, false}, Case{15, 76, 255, true},
                          Case{15, 225, 199, false}, Case{13, 169, 255, false}}) {
        Grid grid(c.width, 15);
        for (std::int64_t i = 0; i < c.opaque; ++i)
            grid.set(i % c.width, i / c.width, tuna, c.alpha);
        EXPECT_EQ(bool(Sample::measure(grid.pixels())), c.sample) << c.opaque;
    }
}

TEST(FoodClassifyTest, LabelsAndTalliesTogether) {
    struct Case {
        std::string name;
        Grid grid;
        Labels labels;
        std::optional<Form> form;
    };
    Grid ring = pastryDisc();
    // Cuts a 16 × 16 hole in the middle of the disc. The crust keeps its colour, so the ring has a
    // matching pastry label and golden pixels but not the filled shape.
    for (std::int64_t y = 12; y < 28; ++y) {
        for (std::int64_t x = 12; x < 28; ++x) ring.clear(x, y);
    }
    // Most refusals change one thing in an accepted case: a label is dropped, the layers are
    // swapped or the grid is made narrower. Tuna passes at aspect 60 / 40 = 1.5 and fails at 36 /
    // 40 = 0.9.
    const std::vector<Case> cases{
        {"sweets", layered(true), {"food", "cake"}, Form::sweets},
        {"sweets without a food label", layered(true), {"cake"}, std::nullopt},
        {"sweets without a sweets label", layered(true), {"food"}, std::nullopt},
        {"sweets through a pastry label", layered(true), {"pastry", "mochi"}, Form::sweets},
        {"yellow below the pale", layered(false), {"food", "cake"}, std::nullopt},
        {"tuna", filled(60, 40, tuna), {"sushi"}, Form::nigiri},
        {"tuna without sushi", filled(60, 40, tuna), {"food"}, std::nullopt},
        {"tuna too tall", filled(36, 40, tuna), {"sushi"}, std::nullopt},
        {"salmon", salmonGrid(40), {"sushi"}, Form::nigiri},
        {"salmon at aspect 1.2",
         [] {
             // Two rows of streaks are 96 pixels, more than the 40 that are enough on the larger
             // 60 × 40 grid. The refusal thus comes from the aspect, 48 / 40 = 1.2.
             Grid g = filled(48, 40, salmon);
             g.fill(0, 0, 48, 2, streak);
             return g;
         }(),
         {"sushi"},
         std::nullopt},
        {"pastry", pastryDisc(), {"pastry"}, Form::pastry},
        {"pastry without a pastry label", pastryDisc(), {"food"}, std::nullopt},
        {"ring", ring, {"croissant", "sushi"}, std::nullopt},
        {"nothing edible", filled(60, 40, tuna), {"cake"}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FoodSculpture::classify(c.grid.pixels(), c.labels), c.form) << c.name;
    }
}

// Child counts and vertex counts, depth first: what a caller can rely on.
std::string structure(const scene::Node& node) {
    // Each node becomes its name, or "-" without one, followed by brackets holding its geometry
    // and then its children. An unnamed box without children reads "-[box]".
    std::string text = node.name().value_or("-") + "[";
    if (const auto& g = node.geometry()) {
        if (const auto* mesh = g->as<scene::Mesh>()) {
            text += std::to_string(mesh->vertexCount());
        } else {
            // Stands for any geometry that is not a mesh; its dimensions are left out, so models
            // of different size can compare equal.
            text += "box";
        }
    }
    for (const auto& child : node.childNodes()) text += " " + structure(*child);
    return text + "]";
}

// The node must carry a mesh, as the cast result is used directly.
std::size_t vertexCount(const scene::Node& node) {
    return node.geometry()->as<scene::Mesh>()->vertexCount();
}

// The node must carry a box. The reference points into the node's geometry, so the node has to
// outlive it.
const scene::Box& boxOf(const scene::Node& node) {
    return *node.geometry()->as<scene::Box>();
}

TEST(FoodModelTest, NigiriFromTheTallies) {
    struct Case {
        std::string name;
        Grid grid;
        std::size_t slices, seeds;  // seeds: the seed node's ellipsoids, if any
        double depth;
    };
    // The depth falls as the grid gets longer: 0.62 at aspect 1, 0.52 at 1.5 and 0.42 at 2. The
    // seed count follows the bright pixels between the limits of 12 and 38.
    const std::vector<Case> cases{
        {"tuna", filled(60, 40, tuna), 1, 0, 0.52},
        {"square tuna", filled(40, 40, tuna), 1, 0, 0.62},
        {"long tuna", filled(80, 40, tuna), 1, 0, 0.42},
        {"salmon, seeds raised to 12", salmonGrid(40), 2, 12, 0.52},
        {"salmon, seeds capped at 38", salmonGrid(240), 2, 38, 0.52},
        // Exactly half tuna is not red: a salmon.
        {"half tuna", salmonGrid(40, 20), 2, 12, 0.52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = FoodSculpture::make(c.grid.pixels(Form::nigiri), c.grid.image());
        ASSERT_TRUE(model);
        EXPECT_EQ(model->name(), "nigiri");
        const auto& children = model->childNodes();
        // The order is the rice block, its grains, the slices and, for a salmon with its two
        // slices, the seeds at the end. That makes 3 children for tuna and 5 for salmon.
        ASSERT_EQ(children.size(), 2 + c.slices + (c.slices == 2 ? 1 : 0));
        EXPECT_NEAR(boxOf(*children[0]).length, c.depth - 0.06, 1e-6);
        EXPECT_EQ(children[0]->position(), (geo::Vec3d{0, 0.17, 0}));
        // 160 ellipsoids of 70 points each, 11200 in all, whatever the size of the grid.
        EXPECT_EQ(vertexCount(*children[1]), 5u * 32 * 70);
        for (std::size_t i = 0; i < c.slices; ++i) {
            EXPECT_EQ(vertexCount(*children[2 + i]), 73u * 49 + 2);
            const auto* stripes = children[2 + i]->geometry()->firstMaterial()->diffuse.image();
            ASSERT_NE(stripes, nullptr);
            EXPECT_EQ(stripes->width(), 192);
            EXPECT_EQ(stripes->height(), 96);
        }
        if (c.slices == 2) {
            // Twelve seeds give 840 points and 38 give 2660.
            EXPECT_EQ(vertexCount(*children.back()), c.seeds * 70);
        }
    }
}

TEST(FoodModelTest, MealFitsNigiriHasTheSameStructure) {
    const Grid grid = filled(60, 40, tuna);
    const auto own = FoodSculpture::make(grid.pixels(Form::nigiri), grid.image());
    const auto meal = FoodSculpture::nigiri({270, 200, 190}, 0.47f, true, 0, {0, 0, 0});
    // Names, nesting and vertex counts must agree. Colours and box sizes do not enter the text, so
    // the meal's own fish colour and its 0.47 make no difference.
    EXPECT_EQ(structure(*meal), structure(*own));
    // Fish channels beyond 255 are clamped in the paint and in the drawn stripes.
    const auto& material = *meal->childNodes()[2]->geometry()->firstMaterial();
    EXPECT_EQ(material.diffuse.image()->pixel(0, 0)[3], 255);
    // 270 lies above 255 and becomes 1.0, and −4 becomes 0.0. Without the clamp the channels would
    // come out at about 1.06 and −0.02.
    EXPECT_EQ(FoodSculpture::paint({270, -4, 127.5f}, Finish::enamel)->diffuse.color()->r, 1.0);
    EXPECT_EQ(FoodSculpture::paint({270, -4, 127.5f}, Finish::enamel)->diffuse.color()->g, 0.0);
    // The rice block is centred on the node's origin in x and z.
    const auto rice = meal->childNodes()[0]->position();
    EXPECT_EQ(rice.x, 0);
    EXPECT_EQ(rice.z, 0);
}

TEST(FoodModelTest, SweetsProportionsFromTheBoxes) {
    struct Case {
        std::string name;
        Grid grid;
        float height, topping;  // H and T
    };
    // Custard on 10 rows over a sponge box of 60 × 30: H = 0.24 raised to 0.39, T = 0.29 capped.
    Grid wide(60, 40);
    // 0.48 · 30 / 60 = 0.24 is below the lower limit for H, and 0.29 · 60 / 60 = 0.29 is above the
    // upper limit for T, so this grid meets both limits at once.
    wide.fill(0, 0, 60, 10, custard);
    wide.fill(0, 10, 60, 40, sponge);
    // Custard 30 wide over a sponge box of 40 × 40: H = 0.48, T = 0.2175.
    Grid tall(40, 50);
    // The custard leaves 5 columns free on either side. Its 30 columns over the sponge's 40 give T
    // = 0.29 · 30 / 40 = 0.2175, and the square sponge box gives H = 0.48; neither limit applies.
    tall.fill(5, 0, 35, 10, custard);
    tall.fill(0, 10, 40, 50, sponge);
    for (const Case& c : {Case{"wide", wide, 0.39f, 0.245f}, Case{"tall", tall, 0.48f, 0.2175f}}) {
        SCOPED_TRACE(c.name);
        const auto model = FoodSculpture::make(c.grid.pixels(Form::sweets), c.grid.image());
        ASSERT_TRUE(model);
        EXPECT_EQ(model->name(), "sweets");
        ASSERT_EQ(model->childNodes().size(), 2u);
        for (const auto& block : model->childNodes()) {
            EXPECT_NEAR(boxOf(*block).height, c.height, 1e-6);
            // A box is centred on its node, so raising it by half its height sets its underside on
            // y = 0.
            EXPECT_NEAR(block->position().y, c.height / 2, 1e-6);
            ASSERT_EQ(block->childNodes().size(), 4u);  // topping and three crumb groups
            EXPECT_NEAR(boxOf(*block->childNodes()[0]).width, 1.93 * c.topping, 1e-6);
            // The crumbs are summed over the three groups because 256 does not divide evenly by
            // three; only the total is fixed.
            std::size_t crumbs = 0;
            for (std::size_t g = 1; g < 4; ++g) crumbs += vertexCount(*block->childNodes()[g]);
            EXPECT_EQ(crumbs, 256u * 70);
        }
        EXPECT_LT(model->childNodes()[0]->position().x, 0);
    }
}

TEST(FoodModelTest, PastryIsARoundCrustUnderATexturedDome) {
    Grid notched = pastryDisc();
    notched.clear(20, 21);  // the first step of the downward ray
    const auto model = FoodSculpture::make(notched.pixels(Form::pastry), notched.image());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->name(), "pastry");
    ASSERT_EQ(model->childNodes().size(), 1u);
    const auto& turned = *model->childNodes()[0];
    EXPECT_EQ(turned.eulerAngles(), (geo::Vec3d{0.42, 0, 0}));
    const auto crustNode = turned.childNode("crust", false);
    const auto top = turned.childNode("pastry top", false);
    ASSERT_TRUE(crustNode && top);
    // 40 is the width of the drawn grid, so the dome carries the image that was passed in.
    EXPECT_EQ(top->geometry()->firstMaterial()->diffuse.image()->width(), 40);
    const auto& v = *crustNode->geometry()->as<scene::Mesh>()->source(scene::Semantic::vertex);
    // A ring has 97 points for 96 rays, the last repeating the first to close the circle. Three
    // rings and one single point make 292.
    ASSERT_EQ(v.vectorCount(), 3u * 97 + 1);
    // Ray 0 points down the grid (+y, model +z) and stops on its first step; ray 24 points
    // right and reaches the disc's edge, 18 or 19 steps out.
    EXPECT_EQ(v.vec3(0), (geo::Vec3f{0, 0, 0}));
    EXPECT_EQ(v.vec3(96), (geo::Vec3f{0, 0, 0}));
    // The notch shortens ray 0 but not this one. 18 steps give 0.76 · 18 / 40 = 0.342, and the
    // tolerance of one step, 0.019, also admits 19.
    EXPECT_NEAR(v.vec3(24).x, 0.76f * 18 / 40, 0.76f / 40 + 1e-6f);
    EXPECT_NEAR(v.vec3(24).z, 0, 1e-6f);
}

TEST(FoodModelTest, FormMustMatchTheTallies) {
    Grid ring = pastryDisc();
    // Only 8 pixels are cleared, in a row through the middle. Colour and outline stay those of a
    // pastry, yet the gap is enough for a refusal.
    for (std::int64_t x = 16; x < 24; ++x) ring.clear(x, 20);
    const Grid tuna60 = filled(60, 40, tuna);
    struct Case {
        std::string name;
        const Grid& grid;
        std::optional<Form> form;
    };
    for (const Case& c :
         {Case{"nigiri called sweets", tuna60, Form::sweets}, Case{"no form", tuna60, std::nullopt},
          Case{"pastry failing the pastry test", ring, Form::pastry},
          Case{"sweets called nigiri", layered(true), Form::nigiri}}) {
        // The form alone is not enough: make measures the grid again and returns null when the
        // tallies speak for something else, even if they would suit another form.
        EXPECT_FALSE(FoodSculpture::make(c.grid.pixels(c.form), c.grid.image())) << c.name;
    }
}

TEST(FoodGrainsTest, OneEllipsoidIsTiltedThenTurned) {
    Grains grains;
    // Both angles are a quarter turn, π / 2. The three different radii show which axis ended up
    // where: the 0.2 from y is what appears along z, at 3 + 0.2 = 3.2.
    grains.add({1, 2, 3}, {0.1f, 0.2f, 0.3f}, std::acos(-1.0f) / 2, std::acos(-1.0f) / 2);
    ASSERT_EQ(grains.points.size(), 70u);
    ASSERT_EQ(grains.normals.size(), 70u);
    // 100 triangles with three indices each.
    ASSERT_EQ(grains.triangles.size(), 300u);
    // The top pole (0, 0.2, 0) tilts about z onto −x, then turns about y onto +z.
    for (std::size_t i = 60; i < 70; ++i) {
        // The last ten of the 70 points all lie on the top pole, so they share one position and
        // one normal.
        EXPECT_NEAR(grains.points[i].x, 1, 1e-5f);
        EXPECT_NEAR(grains.points[i].y, 2, 1e-5f);
        EXPECT_NEAR(grains.points[i].z, 3.2f, 1e-5f);
        EXPECT_NEAR(grains.normals[i].z, 1, 1e-5f);
    }
    for (const std::int32_t index : grains.triangles) {
        EXPECT_GE(index, 0);
        EXPECT_LT(index, 70);
    }
    // A second call appends to the same arrays, and its indices are shifted by the 70 points
    // already there. Without the shift its triangles would join points of the first ellipsoid.
    grains.add({}, {1, 1, 1}, 0, 0);
    EXPECT_EQ(grains.triangles.size(), 600u);
    EXPECT_EQ(grains.triangles[300], 70);  // the second ellipsoid's first triangle
}

}  // namespace
}  // namespace qv
