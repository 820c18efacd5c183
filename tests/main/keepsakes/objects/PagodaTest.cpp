#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "main/keepsakes/objects/PagodaModel.h"
#include "platform/scene/Geometry.h"
#include "tests/main/keepsakes/objects/LandmarkGrid.h"

namespace qv {
namespace {

using test::landmark::Grid;
using test::landmark::pagodaGrid;
using test::landmark::PagodaSpec;

std::optional<PagodaModel> fit(const PagodaSpec& spec) {
    return PagodaModel::fit(pagodaGrid(spec).pixels(SubjectPixels::Form::pagoda));
}

TEST(PagodaFitTest, MeasuresTiersSpireAndLacquer) {
    const Grid grid = pagodaGrid({});
    ASSERT_EQ(grid.height, 160);
    const auto pagoda = PagodaModel::fit(grid.pixels());
    ASSERT_TRUE(pagoda);
    EXPECT_EQ(pagoda->tiers, 5);
    // The first row above the top eave a quarter of the width wide is the top roof's first.
    EXPECT_DOUBLE_EQ(pagoda->spire, 30.0 / 160);
    EXPECT_DOUBLE_EQ(pagoda->width, 100.0 / 160 * 0.34);
    // Red 0x94, green 40 · 148 / 180 = 32, blue 30 · 148 / 180 = 24.
    EXPECT_EQ(pagoda->accent, 0x942018);
}

TEST(PagodaFitTest, Refusals) {
    struct Case {
        const char* name;
        std::function<Grid()> grid;
        bool fits;
    };
    auto drawn = [](PagodaSpec spec) { return [spec] { return pagodaGrid(spec); }; };
    const std::vector<Case> cases{
        {"5 tiers", drawn({}), true},
        {"3 tiers", drawn({.tiers = 3, .spire = 30}), true},
        {"7 tiers", drawn({.tiers = 7, .spire = 20, .roofRows = 8, .storey = 24, .shrink = 2}),
         true},
        {"2 tips a side", drawn({.tiers = 2, .spire = 20, .storey = 40}), false},
        {"8 tips a side",
         drawn({.tiers = 8, .spire = 32, .roofRows = 8, .storey = 20, .shrink = 2}), false},
        // Gaps of 22, 22, 40 and 20 rows: 40 differs from 104 / 4 = 26 by more than 30 %.
        {"irregular tips", drawn({.heights = {22, 22, 40, 20, 26}}), false},
        {"unequal but regular tips", drawn({.heights = {24, 24, 26, 30, 26}}), true},
        {"tips over less than 2/5 of the height",
         drawn({.tiers = 3, .spire = 20, .roofRows = 8, .heights = {18, 18, 110}}), false},
        // H = 142: the spire may end at row H/12 = 11, no sooner.
        {"spire of 12 rows", drawn({.spire = 12}), true},
        {"spire of 10 rows", drawn({.spire = 10}), false},
        // H = 128 and 130: the spire must end above row 2H/5 = 51 and 52.
        {"spire of 50 rows", drawn({.tiers = 3, .spire = 50}), true},
        {"spire down to 2/5", drawn({.tiers = 3, .spire = 52}), false},
        {"a gap row",
         [] {
             Grid grid = pagodaGrid({});
             for (std::int64_t x = 0; x < grid.width; ++x) grid.clear(x, 5);
             return grid;
         },
         false},
        {"as wide as high",
         [] {
             Grid grid = pagodaGrid({.W = 160});
             return grid;
         },
         false},
        {"63 high", drawn({.tiers = 3, .spire = 12, .roofRows = 7, .storey = 17}), false},
    };
    for (const Case& c : cases) {
        const Grid grid = c.grid();
        EXPECT_EQ(PagodaModel::fit(grid.pixels()).has_value(), c.fits)
            << c.name << " (" << grid.width << " × " << grid.height << ")";
    }
}

TEST(PagodaFitTest, AccentAndWidthBounds) {
    struct Case {
        PagodaSpec spec;
        std::int64_t accent;
        double width;
    };
    const Case cases[] = {
        // Neither strongly red below the first eave: the default lacquer.
        {{.body = {150, 120, 100}}, 0x70432B, 100.0 / 160 * 0.34},
        {{.W = 40, .shrink = 1}, 0x942018, 0.15},
        {{.W = 150, .shrink = 4}, 0x942018, 0.26},
    };
    for (const Case& c : cases) {
        const auto pagoda = fit(c.spec);
        ASSERT_TRUE(pagoda) << c.spec.W;
        EXPECT_EQ(pagoda->accent, c.accent) << c.spec.W;
        EXPECT_DOUBLE_EQ(pagoda->width, c.width) << c.spec.W;
    }
}

// Every box in the tree with its node, depth first.
std::vector<std::pair<const scene::Node*, const scene::Box*>> boxes(scene::Node& root) {
    std::vector<std::pair<const scene::Node*, const scene::Box*>> found;
    for (const auto& node : root.hierarchy()) {
        if (!node->geometry()) continue;
        if (const auto* box = node->geometry()->as<scene::Box>())
            found.emplace_back(node.get(), box);
    }
    return found;
}

TEST(PagodaModelTest, ThreeStoreysWithOneDoor) {
    const PagodaModel pagoda{.tiers = 3, .width = 0.2, .spire = 0.2, .accent = 0x942018};
    const auto node = pagoda.make();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->name(), "pagoda");
    ASSERT_EQ(node->childNodes().size(), 1u);
    const auto& model = *node->childNodes()[0];
    EXPECT_DOUBLE_EQ(model.position().y, -0.5);

    const double l = (1 - 0.2 - 0.038) / (3 + 0.28);
    int doorStrips = 0, rails = 0, balusters = 0;
    std::vector<double> bodies;
    for (const auto& [part, box] : boxes(*node->childNodes()[0])) {
        const auto* diffuse = part->geometry()->firstMaterial()->diffuse.color();
        ASSERT_TRUE(diffuse);
        EXPECT_TRUE(part->geometry()->firstMaterial()->isDoubleSided);
        EXPECT_DOUBLE_EQ(box->chamferRadius, std::min(0.15 * box->height, 0.006));
        if (box->width == 0.004) ++doorStrips;
        if (box->width == 0.005) ++balusters;
        if (box->height == 0.007 && box->length == 0.007) ++rails;
        // The storey bodies: dark red boxes as deep as they are wide.
        if (std::abs(diffuse->r - 96.0 / 255) < 1e-9 && box->width == box->length &&
            box->height > 0.1)
            bodies.push_back(box->height / l);
    }
    EXPECT_EQ(doorStrips, 1);
    EXPECT_EQ(rails, 4 * 3 - 1);
    EXPECT_EQ(balusters, 5 * (4 * 3 - 1));
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_DOUBLE_EQ(bodies[0], 1);
    EXPECT_NEAR(bodies[2], 0.87, 1e-12);

    // One roof per storey, scaled to its core: the top core is 0.81 of the bottom one.
    std::vector<double> roofScales;
    for (const auto& child : model.childNodes()) {
        if (child->name() == "roof") roofScales.push_back(child->scale().x);
    }
    ASSERT_EQ(roofScales.size(), 3u);
    EXPECT_DOUBLE_EQ(roofScales[0], 0.2 / 40);
    EXPECT_NEAR(roofScales[2] / roofScales[0], 0.81, 1e-12);

    // The spire reaches the top of the model's unit height, capped by the finial.
    const auto box = model.boundingBox();
    EXPECT_NEAR(box.max.y, 1, 1e-6);
    EXPECT_NEAR(box.min.y, 0, 1e-9);
}

}  // namespace
}  // namespace qv
