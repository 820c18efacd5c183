#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "main/keepsakes/objects/CraftDetail.h"
#include "main/keepsakes/objects/CraftSculpture.h"
#include "tests/main/keepsakes/objects/CraftGrid.h"

namespace qv {
namespace {

using CraftSculpture::detail::Board;
using CraftSculpture::detail::Cup;
using CraftSculpture::detail::Pane;
using CraftSculpture::detail::Tray;
using Form = SubjectPixels::Form;
using test::DrawnGrid;

SubjectPixels cup() {
    return test::cupGrid(40, 40, 10).pixels();
}
SubjectPixels board() {
    return test::boardGrid(40, 80, 16).pixels();
}
SubjectPixels pane() {
    return test::paneGrid(61, 61, 29).pixels();
}
SubjectPixels steamer() {
    return test::trayGrid({.w = 60, .h = 50, .wood = true}).pixels();
}
SubjectPixels griddle() {
    return test::trayGrid({.w = 90, .h = 45, .wood = false, .dark = 100}).pixels();
}

TEST(CraftClassifyTest, LabelsAndShapesChooseTheForm) {
    struct Case {
        const char* name;
        SubjectPixels grid;
        CraftSculpture::Labels labels;
        std::optional<Form> form;
    };
    const Case cases[] = {
        {"a cup alone is no tea cup", cup(), {"cup"}, std::nullopt},
        {"cup in a basket", cup(), {"cup", "basket_container"}, Form::teacup},
        {"labels match exactly", cup(), {"Cup", "basket_container"}, std::nullopt},
        {"a failed cup fit tries the sign",
         board(),
         {"cup", "basket_container", "sign"},
         Form::signboard},
        {"a failed sign fit stops without food", cup(), {"sign"}, std::nullopt},
        {"stained glass", pane(), {"stained_glass"}, Form::glassPanel},
        {"wooden crate with food", steamer(), {"food", "wood_processed", "crate"}, Form::steamer},
        {"wooden container on tableware",
         steamer(),
         {"tableware", "wood_processed", "container"},
         Form::steamer},
        {"no food or tableware: never a tray",
         steamer(),
         {"wood_processed", "crate", "cookware"},
         std::nullopt},
        {"a failed steamer fit falls through to the griddle",
         griddle(),
         {"food", "wood_processed", "crate", "cookware"},
         Form::griddle},
        {"without cookware the failed steamer stops",
         griddle(),
         {"food", "wood_processed", "crate"},
         std::nullopt},
        {"spatula and food", griddle(), {"food", "spatula"}, Form::griddle},
        {"a steamer shape is no griddle", steamer(), {"food", "utensil"}, std::nullopt},
        {"invalid grid", DrawnGrid(13, 14).pixels(), {"cup", "basket_container"}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CraftSculpture::classify(c.grid, c.labels), c.form) << c.name;
    }
}

TEST(CraftPaintTest, MeansTheOpaquePixelsOfTheWindow) {
    // w = 56: the window reaches 2 pixels around the centre.
    DrawnGrid grid(56, 40);
    for (std::int64_t y = 18; y <= 22; ++y) grid.run(y, 26, 31, {100, 150, 200});
    grid.set(28, 20, {0, 0, 0});        // opaque black counts too
    grid.run(17, 26, 31, {255, 0, 0});  // just outside the window
    const auto pixels = grid.pixels();
    auto diffuse = [](const std::shared_ptr<scene::Material>& m) { return *m->diffuse.color(); };

    // The centre (28, 20) is x·w and y·h truncated.
    auto m = CraftSculpture::detail::paint(pixels, 0.51f, 0.51f, Finish::glaze, 1.0f);
    const float n = 25;
    EXPECT_EQ(diffuse(m), scene::Color::genericRGB(double(100 * 24 * 1.0f / (n * 255)),
                                                   double(150 * 24 * 1.0f / (n * 255)),
                                                   double(200 * 24 * 1.0f / (n * 255))));
    EXPECT_DOUBLE_EQ(m->shininess, 0.48);  // glaze

    // A gain that lifts a channel past 1 caps it.
    auto bright = CraftSculpture::detail::paint(pixels, 0.51f, 0.51f, Finish::glaze, 1.75f);
    EXPECT_EQ(diffuse(bright).b, 1.0);
    EXPECT_LT(diffuse(bright).r, 1.0);

    // A window without opaque pixels is black, with the finish still applied.
    auto empty = CraftSculpture::detail::paint(pixels, 0.05f, 0.9f, Finish::maple, 1.75f);
    EXPECT_EQ(diffuse(empty), scene::Color::genericRGB(0, 0, 0));
    EXPECT_NE(empty->multiply.image(), nullptr);
    EXPECT_DOUBLE_EQ(empty->shininess, 0.19);
}

TEST(CraftCupTest, AspectAndRimRowBounds) {
    struct Case {
        std::int64_t w, h, rim;
        bool fits;
    };
    // h = 40: the rim must lie strictly between rows 5 and 20.
    const Case cases[] = {
        {26, 40, 10, true},                                            // aspect exactly 0.65
        {52, 40, 10, true},                                            // aspect exactly 1.3
        {25, 40, 10, false},                                           // 0.625
        {53, 40, 10, false},                                           // 1.325
        {40, 40, 5, false},                                            // rim exactly at h/8
        {40, 40, 6, true},   {40, 40, 19, true}, {40, 40, 20, false},  // rim at h/2
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cup::fit(test::cupGrid(c.w, c.h, c.rim).pixels()).has_value(), c.fits)
            << c.w << "x" << c.h << " rim " << c.rim;
    }
}

TEST(CraftCupTest, MeasuresLipRadiusFootAndSamplesItsColours) {
    struct Case {
        std::int64_t w, h, rim;
        float lip, radius;
    };
    const Case cases[] = {
        // Row h/6 = 10 is full width: the rim ellipse ends there, below the rim row 8.
        {48, 60, 8, 10.0f / 60, 0.55f * 0.8f},
        // Row 10 above the rim is narrow: the ellipse lies far below, the lip stops at 0.41.
        {48, 60, 11, 0.41f, 0.55f * 0.8f},
        // A wide cup's radius stops at 0.64.
        {52, 40, 10, 0.41f, 0.64f},
    };
    for (const auto& c : cases) {
        const auto pixels = test::cupGrid(c.w, c.h, c.rim).pixels();
        const auto fitted = Cup::fit(pixels);
        ASSERT_TRUE(fitted) << c.rim;
        EXPECT_EQ(fitted->lip, c.lip) << c.rim;
        EXPECT_EQ(fitted->radius, c.radius) << c.rim;
        const auto g = CraftSculpture::detail::rows(pixels)[std::size_t((9 * c.h) / 10)];
        EXPECT_EQ(fitted->foot, std::clamp(float(g) / float(c.w), 0.52f, 0.82f) * c.radius);
    }

    const auto fitted = Cup::fit(test::cupGrid(48, 60, 8).pixels());
    // The glaze is sampled near the top, the wicker low on the sleeve.
    EXPECT_EQ(*fitted->glaze->diffuse.color(), scene::Color::genericRGB(1, 1, 1));
    EXPECT_DOUBLE_EQ(fitted->glaze->shininess, 0.48);
    const auto b = test::wickerBrown;
    EXPECT_EQ(*fitted->wicker->diffuse.color(),
              scene::Color::genericRGB(1, double(float(b.g) * 1.75f / 255.0f),
                                       double(float(b.b) * 1.75f / 255.0f)));
    EXPECT_NE(fitted->wicker->multiply.image(), nullptr);  // maple
    // The trim just below the rim, darkened.
    const auto w = test::glazeWhite;
    EXPECT_FLOAT_EQ(float(fitted->trim->diffuse.color()->g), float(w.g) * 0.84f / 255.0f);
}

TEST(CraftBoardTest, HeaderRowSetsTheShoulder) {
    struct Case {
        std::int64_t header;
        double shoulder;
    };
    // w = 40, h = 80: the body is 30 wide, so a header row must be wider than 32.
    const Case cases[] = {
        {16, 15.0 / 80 + 0.02},  // the lowest header row above the middle
        {0, 16.0 / 80 + 0.02},   // no header: h/5
        {2, 0.12},               // a thin header is clamped up
        {40, 0.48},              // a header reaching the middle is clamped down
    };
    for (const auto& c : cases) {
        const auto fitted = Board::fit(test::boardGrid(40, 80, c.header).pixels());
        ASSERT_TRUE(fitted) << c.header;
        EXPECT_DOUBLE_EQ(fitted->shoulder, c.shoulder) << c.header;
        EXPECT_DOUBLE_EQ(fitted->width, 0.5);
        EXPECT_DOUBLE_EQ(fitted->inset, 0.125);
    }
    // Not taller than wide, three times as tall, and a body no wider than 2w/3.
    EXPECT_FALSE(Board::fit(test::boardGrid(40, 40, 8).pixels()));
    EXPECT_FALSE(Board::fit(test::boardGrid(30, 90, 8).pixels()));
    DrawnGrid narrow(40, 80);
    for (std::int64_t y = 0; y < 80; ++y) narrow.centred(y, 26, test::glazeWhite);
    EXPECT_FALSE(Board::fit(narrow.pixels()));
}

TEST(CraftPaneTest, TriangleGivesTipAxisAndFarEdge) {
    const auto fitted = Pane::fit(test::paneGrid(61, 61, 29).pixels());
    ASSERT_TRUE(fitted);
    // Apex (30, 0), axis straight down, length 60; the far edge spans 58 pixels.
    EXPECT_EQ(fitted->tip, (geo::Vec2f{30.0f / 61, 0}));
    EXPECT_EQ(fitted->base, (geo::Vec2f{0, 0.955f * 60 / 61}));
    EXPECT_EQ(fitted->half, (geo::Vec2f{0.42f * 58 / 61, 0}));
    EXPECT_EQ(fitted->aspect, 58.0f / 60);
    EXPECT_DOUBLE_EQ(fitted->lead->shininess, 0.38);  // brass

    // A far edge as wide as the panel is long is no panel; nor is a thin sliver.
    EXPECT_FALSE(Pane::fit(test::paneGrid(61, 61, 30).pixels()));
    EXPECT_FALSE(Pane::fit(test::paneGrid(61, 61, 6).pixels()));
    // Too few bright pixels.
    DrawnGrid dim = test::paneGrid(61, 61, 29);
    for (std::int64_t y = 0; y < 61; ++y) dim.run(y, 0, 61, {120, 120, 120});
    EXPECT_FALSE(Pane::fit(dim.pixels()));
}

TEST(CraftTrayTest, ShapeGates) {
    struct Case {
        const char* name;
        test::TraySpec spec;
        bool fits;
    };
    const Case cases[] = {
        {"steamer", {.w = 60, .h = 50, .wood = true}, true},
        {"steamer at aspect 0.85", {.w = 51, .h = 60, .wood = true}, true},
        {"steamer at aspect 1.55", {.w = 62, .h = 40, .wood = true}, true},
        {"steamer at aspect 0.84", {.w = 42, .h = 50, .wood = true}, false},
        {"a 39-pixel steamer", {.w = 50, .h = 39, .wood = true}, false},
        {"griddle at aspect 1.65", {.w = 66, .h = 40, .wood = false, .dark = 100}, true},
        {"griddle at aspect 2.8", {.w = 112, .h = 40, .wood = false, .dark = 100}, true},
        {"griddle at aspect 1.6", {.w = 64, .h = 40, .wood = false, .dark = 100}, false},
        {"a 39-pixel griddle", {.w = 80, .h = 39, .wood = false, .dark = 100}, false},
        {"back run exactly 0.62·w", {.w = 50, .h = 50, .wood = true, .backRun = 31}, false},
        {"back run just over 0.62·w", {.w = 50, .h = 50, .wood = true, .backRun = 32}, true},
        {"front run exactly 0.72·w", {.w = 50, .h = 50, .wood = true, .frontRun = 36}, false},
        {"front run just over 0.72·w", {.w = 50, .h = 50, .wood = true, .frontRun = 37}, true},
        {"griddle with 54 dark samples", {.w = 90, .h = 45, .wood = false, .dark = 54}, false},
        {"griddle with 55 dark samples", {.w = 90, .h = 45, .wood = false, .dark = 55}, true},
        {"a steamer needs nothing dark", {.w = 60, .h = 50, .wood = true, .dark = 0}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tray::fit(test::trayGrid(c.spec).pixels(), c.spec.wood).has_value(), c.fits)
            << c.name;
    }
}

TEST(CraftTrayTest, RecordsBackAndFrontRunsAndProjects) {
    const auto fitted = Tray::fit(
        test::trayGrid({.w = 50, .h = 50, .wood = true, .backRun = 40, .frontRun = 46}).pixels(),
        true);
    ASSERT_TRUE(fitted);
    // A basket's front row is read two rows above two thirds of its band.
    EXPECT_EQ(fitted->back, (geo::Rect{{5, 2}, {40, 1}}));
    EXPECT_EQ(fitted->front, (geo::Rect{{2, (2 * 49) / 3 - 2}, {46, 1}}));
    EXPECT_EQ(fitted->project(0, 0), (geo::Vec2f{5.0f / 50, 2.5f / 50}));
    EXPECT_EQ(fitted->project(1, 1), (geo::Vec2f{48.0f / 50, 30.5f / 50}));
    EXPECT_EQ(fitted->project(0.5f, 0.5f), (geo::Vec2f{25.0f / 50, 16.5f / 50}));
}

TEST(CraftTrayTest, RimSamplesCountOnEveryRimLine) {
    // Samples on the right rim line (j = 19) repainted in food colour from row i = kept on:
    // nine rim-coloured samples left are enough, eight are not. Row i = 1 of that line also
    // counts for the back rim, which keeps enough of its own.
    for (int kept : {8, 9}) {
        auto grid = test::trayGrid({.w = 60, .h = 50, .wood = true});
        Tray tray;
        tray.pixels = grid.pixels();
        tray.back = geo::Rect{{0, 2}, {60, 1}};
        tray.front = geo::Rect{{0, double((2 * 49) / 3 - 2)}, {60, 1}};
        for (int i = kept; i <= 20; ++i) {
            const geo::Vec2f p = tray.project(19.0f / 20, float(i) / 20);
            grid.set(std::int64_t(p.x * 60), std::int64_t(p.y * 50), test::dumpling);
        }
        EXPECT_EQ(Tray::fit(grid.pixels(), true).has_value(), kept == 9) << kept;
    }
}

}  // namespace
}  // namespace qv
