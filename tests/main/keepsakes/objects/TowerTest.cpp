#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "main/keepsakes/objects/TowerDetail.h"
#include "main/keepsakes/objects/TowerModel.h"
#include "platform/scene/Geometry.h"
#include "tests/main/keepsakes/objects/LandmarkGrid.h"

namespace qv {
namespace {

using test::landmark::Grid;
using test::landmark::towerGrid;
using test::landmark::TowerSpec;

// A cut-out whose subject is opaque exactly in the columns `full` over every row, and only in
// its bottom quarter elsewhere (a podium), so those columns are the only full ones.
Grid podium(std::int64_t W, std::int64_t H,
            const std::vector<std::pair<std::int64_t, std::int64_t>>& full) {
    Grid grid(W, H);
    grid.fill(0, (3 * H) / 4, W, H, test::landmark::frame);
    for (const auto& [lo, hi] : full) grid.fill(lo, 0, hi, H, test::landmark::frame);
    return grid;
}

TEST(TowerFitTest, GatesOnSizeAndProportion) {
    struct Case {
        std::int64_t W, H;
        bool fits;
    };
    // The smallest measurable tower, one column or row short, and 5W = 4H against 5W < 4H.
    for (const Case& c : {Case{32, 64, true}, Case{31, 64, false}, Case{32, 63, false},
                          Case{80, 100, false}, Case{79, 100, true}}) {
        TowerSpec spec{.W = c.W, .H = c.H, .bay = 5, .window = 3, .crown = 0};
        EXPECT_EQ(TowerModel::fit(towerGrid(spec).pixels(SubjectPixels::Form::tower)).has_value(),
                  c.fits)
            << c.W << " × " << c.H;
    }
}

TEST(TowerFitTest, IsolatedFacadeIsOneRunOfFullColumns) {
    struct Case {
        const char* name;
        std::int64_t W, H;
        std::vector<std::pair<std::int64_t, std::int64_t>> full;
        std::optional<std::pair<std::int64_t, std::int64_t>> facade;
    };
    const std::vector<Case> cases{
        {"one run of 40", 120, 192, {{40, 80}}, std::pair{40, 80}},
        {"32 columns are enough", 120, 192, {{40, 72}}, std::pair{40, 72}},
        {"31 are not", 120, 192, {{40, 71}}, std::nullopt},
        {"two runs", 120, 192, {{10, 50}, {60, 100}}, std::nullopt},
        // Not narrower than 4/5 of the width: the whole cut-out is one facade.
        {"all columns", 120, 192, {{0, 120}}, std::nullopt},
        // A wide cut-out examines all its rows, so the podium's columns are not full.
        {"wide", 192, 100, {{60, 120}}, std::pair{60, 120}},
    };
    for (const Case& c : cases) {
        const auto facade = TowerModel::isolatedFacade(podium(c.W, c.H, c.full).pixels());
        ASSERT_EQ(facade.has_value(), c.facade.has_value()) << c.name;
        if (facade) {
            EXPECT_EQ(facade->lower, c.facade->first) << c.name;
            EXPECT_EQ(facade->upper, c.facade->second) << c.name;
        }
    }
    // 80 % of the examined rows make a column full; one pixel fewer does not.
    Grid grid = podium(120, 192, {{40, 80}});
    for (std::int64_t y = 0; y < 26; ++y) grid.clear(40, y);  // 102 of 128 rows left: 79.7 %
    for (std::int64_t y = 0; y < 25; ++y) grid.clear(79, y);  // 103 of 128: 80.5 %
    const auto facade = TowerModel::isolatedFacade(grid.pixels());
    ASSERT_TRUE(facade);
    EXPECT_EQ(facade->lower, 41);
    EXPECT_EQ(facade->upper, 80);
}

TEST(TowerFitTest, BlockModeCountsBaysFloorsAndCrown) {
    struct Case {
        const char* name;
        TowerSpec spec;
        std::int64_t bays, floors;
        double crown;
    };
    const std::vector<Case> cases{
        {"crown band", {}, 10, 21, 24.0 / 192},
        // Without a colour change above 34 the floors are counted over the whole height.
        {"no crown", {.crown = 0}, 10, 24, 0},
        {"bays clamped to 18", {.bay = 4, .window = 2}, 18, 21, 24.0 / 192},
        {"floors clamped to 32", {.floor = 4, .glassRows = 2}, 10, 32, 24.0 / 192},
    };
    for (const Case& c : cases) {
        const auto tower = TowerModel::fit(towerGrid(c.spec).pixels(SubjectPixels::Form::tower));
        ASSERT_TRUE(tower) << c.name;
        EXPECT_EQ(tower->bays, c.bays) << c.name;
        EXPECT_EQ(tower->floors, c.floors) << c.name;
        EXPECT_DOUBLE_EQ(tower->crown, c.crown) << c.name;
        EXPECT_DOUBLE_EQ(tower->width, 100.0 / 192) << c.name;
        EXPECT_EQ(tower->glass.width(), 8 * tower->bays) << c.name;
        EXPECT_EQ(tower->glass.height(), 8 * tower->floors) << c.name;
    }
}

TEST(TowerFitTest, ShearedModeFollowsALeaningGrid) {
    // Not a solid block (the top is notched), so the facade is measured along the shears that
    // follow its window columns and rows; there is no crown then. A grid leaning by s/30 is
    // sampled along shear s, so its glass texture is that of the upright grid, texel for texel.
    // (Bays of 4 columns: the inner and the trimmed columns hold whole bays, so the row means
    // don't change as the grid leans.)
    const TowerSpec upright{.bay = 4, .window = 2, .crown = 0, .notch = 30};
    const auto reference = TowerModel::fit(towerGrid(upright).pixels(SubjectPixels::Form::tower));
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->bays, 18);
    EXPECT_EQ(reference->floors, 24);
    EXPECT_EQ(reference->crown, 0);
    EXPECT_DOUBLE_EQ(reference->width, 100.0 / 192);
    for (const std::int64_t lean : {-6, -2, 3, 6}) {
        TowerSpec leaning = upright;
        leaning.lean = lean;
        const auto tower = TowerModel::fit(towerGrid(leaning).pixels(SubjectPixels::Form::tower));
        ASSERT_TRUE(tower) << lean;
        EXPECT_EQ(tower->floors, 24) << lean;
        EXPECT_EQ(tower->glass.rgbaBytes(), reference->glass.rgbaBytes()) << lean;
    }
}

TEST(TowerFitTest, ShearedModeMeasuresTheIsolatedFacade) {
    // A 40-column shaft on a podium: only the shaft's columns are measured.
    Grid grid(120, 192);
    const Grid shaft = towerGrid({.W = 40, .H = 192, .bay = 5, .window = 3, .crown = 0});
    grid.fill(0, 144, 120, 192, test::landmark::frame);
    for (std::int64_t y = 0; y < 192; ++y) {
        for (std::int64_t x = 0; x < 40; ++x) {
            const std::uint8_t* p = &shaft.rgba[std::size_t(4 * (y * 40 + x))];
            grid.set(40 + x, y, {p[0], p[1], p[2]});
        }
    }
    const auto tower = TowerModel::fit(grid.pixels(SubjectPixels::Form::tower));
    ASSERT_TRUE(tower);
    EXPECT_DOUBLE_EQ(tower->width, 40.0 / 192);
    EXPECT_EQ(tower->bays, 8);  // 40 / 5
    EXPECT_EQ(tower->floors, 24);
}

TEST(TowerFitTest, PlainOrUnevenFacadesGiveNothing) {
    Grid plain(100, 192);
    plain.fill(0, 0, 100, 192, test::landmark::frame);
    EXPECT_FALSE(TowerModel::fit(plain.pixels()));
    EXPECT_FALSE(TowerModel::fit(test::landmark::bargeGrid({}).pixels()));
}

TEST(TowerFitTest, WindowShadingRunsDarkToBright) {
    // Dark enough that no shaded channel reaches 255.
    const auto tower = TowerModel::fit(towerGrid({.frameColor = {90, 95, 100}}).pixels());
    ASSERT_TRUE(tower);
    // In every window block the top-left texel is darker than the top-right one: the shade
    // grows with x mod 8 and falls with y mod 8.
    for (std::int64_t y = 0; y < tower->glass.height(); y += 8) {
        for (std::int64_t x = 0; x < tower->glass.width(); x += 8) {
            const auto left = tower->glass.pixel(x, y), right = tower->glass.pixel(x + 7, y);
            EXPECT_LT(left[1], right[1]) << x << ", " << y;
            EXPECT_EQ(left[3], 255);
        }
    }
}

TEST(TowerPitchTest, FindsTheRepeatOfEnergeticSignals) {
    struct Case {
        const char* name;
        double amplitude;
        int period;
        std::optional<std::int64_t> step;
    };
    // 60 values: 58 second differences, so lags 3 … 14 are tried. A square wave of amplitude
    // 0.5 has second differences of ±0.5 at its edges: energy well under 58.
    const std::vector<Case> cases{
        {"period 7", 100, 7, 7},
        {"period 12", 100, 12, 12},
        {"low energy", 0.5, 7, std::nullopt},
        {"flat", 0, 7, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<float> values;
        for (int i = 0; i < 60; ++i) values.push_back(float(i % c.period < 3 ? c.amplitude : 0));
        const auto pitch = detail::tower::pitch(values);
        ASSERT_EQ(pitch.has_value(), c.step.has_value()) << c.name;
        if (pitch) {
            EXPECT_EQ(pitch->step, *c.step) << c.name;
            EXPECT_GT(pitch->dot, 0) << c.name;
        }
    }
}

// A tower record with a plain glass image.
TowerModel record(std::int64_t bays, std::int64_t floors, double crown) {
    std::vector<std::uint8_t> bytes(std::size_t(4 * 8 * bays * 8 * floors), 255);
    return TowerModel{.width = 0.474,
                      .bays = bays,
                      .floors = floors,
                      .crown = crown,
                      .glass = *rgbaImage(bytes, 8 * bays, 8 * floors),
                      .middle = {120, 130, 140},
                      .roof = {90, 80, 70}};
}

TEST(TowerModelTest, PartsWithoutACrown) {
    const auto tower = record(4, 5, 0).make();
    ASSERT_TRUE(tower);
    EXPECT_EQ(tower->name(), "tower");
    // Shaft, 4 floor bands, 3 mullion pairs, 4 posts, rim, top plate, cap, lobby glazing, 16
    // lobby posts, plinth, canopy and its edge, step and slab.
    ASSERT_EQ(tower->childNodes().size(), 1u + 4 + 6 + 4 + 1 + 1 + 1 + 1 + 16 + 1 + 2 + 1 + 1);
    const auto& children = tower->childNodes();
    // The roof rim sits at 0.48, directly under the top plate.
    EXPECT_DOUBLE_EQ(children[15]->position().y, 0.48);
    EXPECT_DOUBLE_EQ(children[16]->position().y, 0.48);
    const auto box = tower->boundingBox();
    EXPECT_NEAR(box.min.y, -0.5, 1e-9);
    EXPECT_NEAR(box.max.y, 0.5, 1e-9);
    // The shaft wears the glass image.
    EXPECT_TRUE(children[0]->geometry()->firstMaterial()->diffuse.image());
}

TEST(TowerModelTest, CrownFacetsPointOutward) {
    // A crown 0.02 high: on the faces 0.5 long (w + 0.026) 50 columns, on the others
    // round(0.3957 · 2 / 0.02) = 40; two pyramids of four triangles per column.
    const auto tower = record(4, 5, 0.02).make();
    ASSERT_EQ(tower->childNodes().size(), 40u + 2);
    const auto& facets = *tower->childNodes()[17];
    EXPECT_DOUBLE_EQ(facets.position().y, 0.48 - 0.02 + 0.01);
    const auto* mesh = facets.geometry()->as<scene::Mesh>();
    ASSERT_TRUE(mesh);
    const auto* vertices = mesh->source(scene::Semantic::vertex);
    const auto* normals = mesh->source(scene::Semantic::normal);
    ASSERT_EQ(vertices->vectorCount(), std::size_t((50 + 40) * 2 * 2 * 4 * 3));
    ASSERT_EQ(mesh->elements.size(), 1u);
    EXPECT_EQ(mesh->elements[0].triangleCount(), vertices->vectorCount() / 3);
    for (std::size_t i = 0; i < vertices->vectorCount(); i += 3) {
        const geo::Vec3f centre =
            (vertices->vec3(i) + vertices->vec3(i + 1) + vertices->vec3(i + 2)) / 3.0f;
        const geo::Vec3f n = normals->vec3(i);
        EXPECT_GT(n.x * centre.x + n.z * centre.z, 0) << i;
        EXPECT_EQ(n, normals->vec3(i + 2));
    }
}

}  // namespace
}  // namespace qv
