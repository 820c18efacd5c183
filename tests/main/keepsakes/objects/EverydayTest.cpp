/*
 * Draws small synthetic grids of mugs, stemmed glasses, solid blocks and thin crosses, then checks
 * how EverydayModels reads and builds them. The tests follow the order of the work: classify picks
 * a form from labels and pixels, the detail functions measure density, stem and mug body, and make
 * turns a grid with a given form into a scene node. The drawn dimensions and the expected numbers
 * are coupled, since positions, ring radii and row counts are worked out from the sizes in mugGrid
 * and glassGrid. Changing a drawing therefore means recalculating the expectations that use it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "main/keepsakes/objects/EverydayDetail.h"
#include "main/keepsakes/objects/EverydayModels.h"
#include "platform/scene/Geometry.h"
#include "tests/main/keepsakes/objects/LandmarkGrid.h"

namespace qv {
namespace {

using Form = SubjectPixels::Form;
using test::vessel::Grid;
using test::vessel::Rgb;

constexpr Rgb china{235, 232, 225};
constexpr Rgb clearGlass{200, 210, 220};  // neither reddish nor bluish
// Much redder than clearGlass, so bowl rows in this colour count as liquid at levels where clear
// rows do not.
constexpr Rgb wine{150, 30, 50};

// A mug 60 high: a body 50 wide and a handle 17 wide beside it (on the right unless `left`),
// its loop leaving a gap of 11 columns in rows 18 … 41. The body's edge column away from the
// handle (probed for the rim) starts `rim` rows down.
Grid mugGrid(bool left = false, std::int64_t rim = 0, std::int64_t handle = 17) {
    const std::int64_t w = 50 + handle, h = 60;
    Grid grid(w, h);
    // Callers give columns for a mug with its handle on the right. For a left handle the half-open
    // span x0 … x1 is mirrored to w − x1 … w − x0, so the body 0 … 50 lands on 17 … 67 in a grid
    // 67 wide.
    auto run = [&](std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1) {
        if (left) {
            grid.fill(w - x1, y0, w - x0, y1, china);
        } else {
            grid.fill(x0, y0, x1, y1, china);
        }
    };
    run(0, 50, 0, h);
    run(50, w, 12, 18);
    run(50, w, 42, 48);
    // The outer bar of the loop is 6 columns wide, but a short handle gets a thinner one so that 4
    // columns of gap remain. With handle = 6 the bar is 2 wide, in columns 54 and 55, and the gap
    // is columns 50 … 53.
    run(w - std::min<std::int64_t>(6, handle - 4), w, 12, 48);
    // 50 / 16 = 3 in whole numbers, so the cleared column is 3, or its mirror image 66 − 3 = 63
    // for a left handle. Only this one column is lowered; the rest of the body still reaches row
    // 0.
    const std::int64_t probe = left ? (w - 1) - 50 / 16 : 50 / 16;
    for (std::int64_t y = 0; y < rim; ++y) grid.clear(probe, y);
    return grid;
}

// A stemmed glass 40 × 100: a bowl 30 wide in rows 0 … 39 (clear glass, wine in rows `wineFrom`
// … 39), a stem 4 wide down to row 89 and a foot 36 wide.
Grid glassGrid(std::int64_t wineFrom = 40, std::int64_t bowlNarrowFrom = 40) {
    Grid grid(40, 100);
    for (std::int64_t y = 0; y < 40; ++y) {
        // From bowlNarrowFrom on, the bowl is as narrow as the stem, columns 18 … 21. A value of
        // 30 thus makes the glass narrow before a third of its height, while the default 40 leaves
        // the bowl wide to its last row.
        const std::int64_t half = y >= bowlNarrowFrom ? 2 : 15;
        grid.fill(20 - half, y, 20 + half, y + 1, y >= wineFrom ? wine : clearGlass);
    }
    grid.fill(18, 40, 22, 90, clearGlass);
    grid.fill(2, 90, 38, 100, clearGlass);
    return grid;
}

// Fully opaque, so it passes the density check at any valid size and has neither a stem nor a
// handle gap.
Grid blob(std::int64_t w, std::int64_t h) {
    Grid grid(w, h);
    grid.fill(0, 0, w, h, china);
    return grid;
}

// Opaque only along its middle row and column: far from dense.
Grid cross(std::int64_t w, std::int64_t h) {
    // A 40 × 40 cross has 40 + 40 − 1 = 79 opaque pixels, where density would need more than 3 ·
    // 1600 / 5 = 960.
    Grid grid(w, h);
    grid.fill(0, h / 2, w, h / 2 + 1, china);
    grid.fill(w / 2, 0, w / 2 + 1, h, china);
    return grid;
}

// A label only proposes a form, and where that form needs a shape the grid has to confirm it. When
// it does not, the next matching label gets its turn: a mug labelled both drinking_glass and cup
// has no stem and still ends as a mug.
TEST(EverydayClassifyTest, LabelsAndShapesInOrder) {
    struct Case {
        const char* name;
        std::function<Grid()> grid;
        EverydayModels::Labels labels;
        std::optional<Form> form;
    };
    // Several rows come in pairs that differ in one condition. The fruit plate needs more columns
    // than rows, so 40 × 40 is refused and 41 × 40 accepted, even though the latter is a sparse
    // cross. The 13 × 14 grid carries two good labels and fails on its size alone.
    const std::vector<Case> cases{
        {"invalid grid", [] { return blob(13, 14); }, {"cup", "doll"}, std::nullopt},
        {"stemmed glass", [] { return glassGrid(); }, {"drinking_glass"}, Form::stemware},
        {"a mug is no stemmed glass", [] { return mugGrid(); }, {"drinking_glass"}, std::nullopt},
        {"glass label, cup shape", [] { return mugGrid(); }, {"drinking_glass", "cup"}, Form::mug},
        {"mug", [] { return mugGrid(true); }, {"mug"}, Form::mug},
        {"mug before figurine", [] { return mugGrid(); }, {"cup", "doll"}, Form::mug},
        {"doll needs no shape", [] { return blob(40, 40); }, {"doll"}, Form::figurine},
        {"statue", [] { return cross(40, 40); }, {"statue"}, Form::figurine},
        {"pagoda", [] { return test::landmark::pagodaGrid({}); }, {"building"}, Form::pagoda},
        {"tower", [] { return test::landmark::towerGrid({}); }, {"skyscraper"}, Form::tower},
        {"a tower is a dense building",
         [] { return test::landmark::towerGrid({}); },
         {"building"},
         Form::building},
        {"sparse building", [] { return cross(40, 40); }, {"building"}, std::nullopt},
        {"bag alone", [] { return blob(40, 40); }, {"bag"}, std::nullopt},
        {"food alone", [] { return blob(40, 40); }, {"food"}, std::nullopt},
        {"bag of food", [] { return blob(40, 40); }, {"bag", "food"}, Form::snack},
        {"snack", [] { return blob(40, 40); }, {"snack"}, Form::snack},
        {"sparse snack", [] { return cross(40, 40); }, {"snack"}, std::nullopt},
        {"square fruit plate", [] { return blob(40, 40); }, {"food", "fruit"}, std::nullopt},
        {"wider fruit plate", [] { return cross(41, 40); }, {"food", "fruit"}, Form::platter},
        {"no labels", [] { return blob(40, 40); }, {}, std::nullopt},
    };
    // The pixels are passed without a form here, so the answer comes from the labels and the
    // drawing alone.
    for (const Case& c : cases) {
        EXPECT_EQ(EverydayModels::classify(c.grid().pixels(), c.labels), c.form) << c.name;
    }
}

TEST(EverydayShapeTest, DenseMeansMoreThanThreeFifthsOpaque) {
    // (3 · 196) / 5 = 117.
    for (const auto& [opaque, dense] : {std::pair{117, false}, std::pair{118, true}}) {
        // 14 × 14 = 196 pixels are filled row by row: 117 of them are 8 full rows and 5 pixels
        // more. The bound is rounded down from 117.6 and must be exceeded, so one added pixel
        // changes the answer.
        Grid grid(14, 14);
        for (int i = 0; i < opaque; ++i) grid.set(i % 14, i / 14, china);
        EXPECT_EQ(EverydayModels::detail::dense(grid.pixels()), dense) << opaque;
    }
}

TEST(EverydayShapeTest, StemIsTheFirstNarrowRowFromAThirdDown) {
    struct Case {
        const char* name;
        std::function<Grid()> grid;
        std::optional<std::int64_t> stem;
    };
    // The search begins at row 100 / 3 = 33. With the normal bowl it runs on to row 40, and with a
    // bowl narrowed from row 30 it stops at once and reports 33, not the row where the narrowing
    // began.
    const std::vector<Case> cases{
        {"bowl to row 39", [] { return glassGrid(); }, 40},
        {"already narrow at h/3", [] { return glassGrid(40, 30); }, 33},
        {"not twice as tall as wide",
         [] {
             // The same glass is copied into 51 columns, because 2 · 51 = 102 exceeds the height
             // of 100. The copy goes by the alpha byte, the fourth of each pixel, and uses the
             // source's row length of 40.
             Grid grid = glassGrid();
             Grid wide(51, 100);
             for (std::int64_t y = 0; y < 100; ++y)
                 for (std::int64_t x = 0; x < 40; ++x)
                     if (grid.rgba[std::size_t(4 * (y * 40 + x) + 3)]) wide.set(x, y, clearGlass);
             return wide;
         },
         std::nullopt},
        {"no foot",
         [] {
             // The foot is erased and the stem carried on to the bottom row, so the narrow part is
             // still there and only the widening below it is gone.
             Grid grid = glassGrid();
             for (std::int64_t y = 90; y < 100; ++y)
                 for (std::int64_t x = 0; x < 40; ++x) grid.clear(x, y);
             grid.fill(18, 90, 22, 100, clearGlass);
             return grid;
         },
         std::nullopt},
        {"a mug", [] { return mugGrid(); }, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EverydayModels::detail::stem(c.grid().pixels()), c.stem) << c.name;
}

TEST(EverydayShapeTest, MugBodyLiesBesideItsHandle) {
    struct Case {
        const char* name;
        Grid grid;
        std::optional<std::pair<std::int64_t, std::int64_t>> body;
    };
    Grid bothSides(86, 60);  // handles on both sides: as many gaps each way
    bothSides.fill(18, 0, 68, 60, china);
    // Each bar leaves 12 empty columns beside the body in rows 12 … 47, so neither side wins by
    // count. The tie is read as a handle on the left, which is why the expected body runs from 18
    // to the grid's right edge at 86.
    for (const std::int64_t x : {0, 80}) bothSides.fill(x, 12, x + 6, 48, china);
    Grid fewRows = mugGrid();  // the handle's gap in only 7 rows: fewer than 60 / 7 = 8
    // Plugs the gap in rows 18 … 34 and leaves rows 35 … 41 open, which are the 7 rows.
    fewRows.fill(50, 18, 61, 35, china);
    const std::vector<Case> cases{
        {"handle on the right", mugGrid(), std::pair{0, 50}},
        {"handle on the left", mugGrid(true), std::pair{17, 67}},
        {"both sides take the body on the right", bothSides, std::pair{18, 86}},
        {"too few rows", fewRows, std::nullopt},
        {"no handle", blob(50, 60), std::nullopt},
        {"too narrow for a mug", blob(40, 60), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto body = EverydayModels::detail::mugBody(c.grid.pixels());
        // Stops the test on a mismatch, so the block below can read both optionals once body is
        // known to be set. The bounds are half-open: 0 and 50 mean columns 0 … 49.
        ASSERT_EQ(body.has_value(), c.body.has_value()) << c.name;
        if (body) {
            EXPECT_EQ(body->lower, c.body->first) << c.name;
            EXPECT_EQ(body->upper, c.body->second) << c.name;
        }
    }
}

// The grid goes in twice, as pixels that carry the form and as the image for the texture.
std::shared_ptr<scene::Node> build(const Grid& grid, Form form) {
    return EverydayModels::make(grid.pixels(form), grid.image());
}

TEST(EverydayMugTest, HandleSideRimAndDrink) {
    struct Case {
        const char* name;
        Grid grid;
        double handleX;  // sign of the handle's position
        bool drink;
    };
    // The probe is opaque in row 0: top share 0.055, no drink. Opaque from row 6: 2.6 · 6 / 60
    // = 0.26 > 0.18, a drink and the mug tipped towards the viewer.
    const std::vector<Case> cases{
        {"right, no drink", mugGrid(), 1, false},
        {"left, no drink", mugGrid(true), -1, false},
        {"right with drink", mugGrid(false, 6), 1, true},
        {"left with drink", mugGrid(true, 6), -1, true},
    };
    for (const Case& c : cases) {
        const auto mug = build(c.grid, Form::mug);
        ASSERT_TRUE(mug) << c.name;
        EXPECT_EQ(mug->name(), "mug") << c.name;
        std::vector<std::string> names;
        // A child without a name is listed as an empty string, so the expected lists also fix the
        // place of the unnamed second child. The drink, when there is one, comes before the
        // handle.
        for (const auto& child : mug->childNodes()) names.push_back(child->name().value_or(""));
        const std::vector<std::string> expected =
            c.drink ? std::vector<std::string>{"body", "", "drink", "handle"}
                    : std::vector<std::string>{"body", "", "handle"};
        EXPECT_EQ(names, expected) << c.name;
        EXPECT_EQ(mug->eulerAngles(), (geo::Vec3d{c.drink ? 0.27 : 0, 0, 0})) << c.name;
        const auto handle = mug->childNode("handle", false);
        EXPECT_GT(handle->position().x * c.handleX, 0) << c.name;
        // t = 0.5 · 50 / 60, reach = 17 / 60, R = 0.7 · reach.
        const double t = 25.0 / 60, reach = 17.0 / 60, R = 0.7 * reach;
        // In numbers: 0.4167 + 0.2833 − 0.1983 − 0.052 = 0.4497. The absolute value lets one
        // formula serve both sides, since the sign has been checked just above.
        EXPECT_NEAR(std::abs(handle->position().x), t + reach - R - 0.052, 1e-12) << c.name;
        const auto* torus = handle->geometry()->as<scene::Torus>();
        EXPECT_NEAR(torus->ringRadius, R, 1e-12) << c.name;
        // The ring is stretched along its own z until radius times scale is 0.29, whatever the
        // handle's reach. Here the scale is about 1.46.
        EXPECT_NEAR(handle->scale().z * torus->ringRadius, 0.29, 1e-12) << c.name;
    }
}

TEST(EverydayMugTest, ShortHandleGetsTheSmallestRing) {
    // A handle 6 columns wide: reach 6 / 60, 0.7 · reach = 0.07 < 0.08.
    const auto mug = build(mugGrid(false, 0, 6), Form::mug);
    ASSERT_TRUE(mug);
    const auto handle = mug->childNode("handle", false);
    EXPECT_DOUBLE_EQ(handle->geometry()->as<scene::Torus>()->ringRadius, 0.08);
    // The stretch uses the raised radius, 0.29 / 0.08 = 3.625, so a short handle keeps the full
    // height. The quarter turn about x brings the ring's z axis to the vertical.
    EXPECT_NEAR(handle->scale().z, 0.29 / 0.08, 1e-12);
    EXPECT_EQ(handle->eulerAngles().x, std::numbers::pi / 2);
}

TEST(EverydayGlassTest, LiquidRowsNeedMoreThanATenth) {
    struct Case {
        const char* name;
        std::int64_t wineFrom;
        std::size_t children;
    };
    // V = 0.6: rows 36 … 40 (levels below 0.65) are liquid whatever their colour; wine adds the
    // rows from `wineFrom` to 35. Ten rows (height / 10) are not enough.
    const std::vector<Case> cases{
        {"clear glass", 40, 2},
        {"ten liquid rows", 31, 2},
        {"eleven liquid rows", 30, 3},
        // Rows above level 0.86 (rows 0 … 14) never count.
        {"wine to the brim", 0, 3},
    };
    // Two children mean no liquid, and a third is the liquid itself. With wine from row 31, rows
    // 31 … 35 and 36 … 40 make ten, which is not more than 100 / 10; starting at row 30 makes
    // eleven.
    for (const Case& c : cases) {
        const auto glass = build(glassGrid(c.wineFrom), Form::stemware);
        ASSERT_TRUE(glass) << c.name;
        EXPECT_EQ(glass->name(), "stemware") << c.name;
        EXPECT_EQ(glass->childNodes().size(), c.children) << c.name;
        const auto material = glass->childNodes()[1]->geometry()->firstMaterial();
        EXPECT_DOUBLE_EQ(material->transparency, 0.32) << c.name;
    }
    // Wine from row 0: the liquid is rows 15 … 40 (levels below 0.86), all wine but the stem's.
    const auto glass = build(glassGrid(0), Form::stemware);
    const auto* liquid = glass->childNodes()[2]->geometry()->firstMaterial()->diffuse.color();
    ASSERT_TRUE(liquid);
    // Rows 15 … 39 are 25 rows of wine with red 150, and row 40 belongs to the stem with red 200.
    // The mean is 3950 / 26 ≈ 151.9, or about 0.596 on the scale of 0 to 1.
    EXPECT_NEAR(liquid->r, (25 * 150.0 + 200.0) / 26 / 255, 1e-12);
}

TEST(EverydayGlassTest, TooFewBowlRowsGiveNothing) {
    // A stem is found (rows 7 wide at h/4, 1 at h/3), but rows 1 … 10 hold only 3 opaque rows.
    Grid grid(14, 30);
    grid.fill(3, 7, 11, 8, clearGlass);    // the bowl at h/4
    grid.fill(7, 10, 8, 27, clearGlass);   // the stem
    grid.fill(1, 27, 13, 30, clearGlass);  // the foot
    // The third opaque row. Together with rows 7 and 10 it makes the only three among rows 1 … 10.
    grid.fill(5, 1, 9, 2, clearGlass);
    // Pins down the cause of the refusal: the stem is found at row 30 / 3 = 10, so the missing
    // model is due to the bowl.
    ASSERT_EQ(EverydayModels::detail::stem(grid.pixels()), 10);
    EXPECT_FALSE(build(grid, Form::stemware));
}

TEST(EverydayGlassTest, SmoothedAveragesSevenNeighbours) {
    using EverydayModels::detail::Profile;
    using EverydayModels::detail::smoothed;
    EXPECT_EQ(smoothed({{0.5, 2}}), (Profile{{0.5, 2}}));
    // The window reaches three pairs to either side and is cut off at the ends, dividing by the
    // pairs it really holds. With four pairs every window covers them all, giving (1 + 2 + 3 + 6)
    // / 4 = 3 each time.
    EXPECT_EQ(smoothed({{0, 1}, {1, 2}, {2, 3}, {3, 6}}),
              (Profile{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    // Only the first value is not zero, so each result shows whether pair 0 lies in the window and
    // how many pairs share its 8. The first member of a pair is carried over unchanged.
    const Profile eight{{0, 8}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}};
    const Profile result = smoothed(eight);
    EXPECT_DOUBLE_EQ(result[0].second, 2);        // pairs 0 … 3
    EXPECT_DOUBLE_EQ(result[3].second, 8.0 / 7);  // pairs 0 … 6
    EXPECT_DOUBLE_EQ(result[4].second, 0);        // pairs 1 … 7
    EXPECT_DOUBLE_EQ(result[7].first, 7);
}

TEST(EverydayMakeTest, ReliefsAndRefusalsByForm) {
    struct Case {
        const char* name;
        Grid grid;
        std::optional<Form> form;
        std::optional<std::string> model;
    };
    // Figurine and platter are built from a sparse cross, while snack and building repeat the
    // density check even though the form is already given. Forms not built here, a missing form
    // and an invalid grid all yield null.
    const std::vector<Case> cases{
        {"figurine", cross(40, 40), Form::figurine, "figurine"},
        {"platter", cross(41, 40), Form::platter, "platter"},
        {"dense snack", blob(40, 40), Form::snack, "snack"},
        {"sparse snack", cross(40, 40), Form::snack, std::nullopt},
        {"dense building", blob(40, 60), Form::building, "building"},
        {"sparse building", cross(40, 60), Form::building, std::nullopt},
        {"no mug body", blob(40, 40), Form::mug, std::nullopt},
        {"another form", blob(40, 40), Form::can, std::nullopt},
        {"no form", blob(40, 40), std::nullopt, std::nullopt},
        {"invalid grid", blob(40, 200), Form::figurine, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto model = EverydayModels::make(c.grid.pixels(c.form), c.grid.image());
        ASSERT_EQ(bool(model), c.model.has_value()) << c.name;
        if (model) EXPECT_EQ(model->name(), c.model) << c.name;
    }
}

}  // namespace
}  // namespace qv
