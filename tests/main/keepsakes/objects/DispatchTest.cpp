#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "main/keepsakes/objects/Dispatch.h"
#include "main/keepsakes/objects/TurnedObject.h"
#include "main/core/TurnedProfile.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/GuiApplication.h"
#include "tests/main/keepsakes/objects/CraftGrid.h"
#include "tests/main/keepsakes/objects/LandmarkGrid.h"

namespace qv {
namespace {

using Form = SubjectPixels::Form;
using test::vessel::Grid;
using test::vessel::Rgb;

constexpr Rgb grey{128, 128, 128};
constexpr Rgb crust{200, 130, 60};

Grid filled(std::int64_t w, std::int64_t h, Rgb color = grey) {
    Grid grid(w, h);
    grid.fill(0, 0, w, h, color);
    return grid;
}

// An upright bottle: a neck 12 wide over a body 40 wide, so the grid has a turned profile.
Grid uprightBottle() {
    Grid grid(40, 100);
    grid.fill(14, 0, 26, 30, {60, 66, 58});
    grid.fill(0, 30, 40, 100, {200, 40, 40});
    return grid;
}

Grid bottleOnItsCap() {
    Grid grid(50, 150);
    test::vessel::Bottle{}.draw(grid);
    return grid;
}

// The drawn craft grids in the dispatch's grid type.
Grid fromCraft(const test::DrawnGrid& drawn) {
    const SubjectPixels p = drawn.pixels();
    Grid grid(p.width, p.height);
    grid.rgba = p.rgba;
    return grid;
}

// A mug 67 × 60 with its handle on the right (see the everyday tests).
Grid mug() {
    Grid grid(67, 60);
    grid.fill(0, 0, 50, 60, {235, 232, 225});
    grid.fill(50, 12, 67, 18, {235, 232, 225});
    grid.fill(50, 42, 67, 48, {235, 232, 225});
    grid.fill(61, 12, 67, 48, {235, 232, 225});
    return grid;
}

// A texture of the grid at a higher resolution, as the cut-out makes one (smaller, for speed).
gfx::Image texture(const Grid& grid) {
    const double scale = 256.0 / double(std::max(grid.width, grid.height));
    auto context =
        gfx::BitmapContext::create(std::int64_t(std::round(double(grid.width) * scale)),
                                   std::int64_t(std::round(double(grid.height) * scale)));
    context->draw(grid.image(), 0, 0, double(context->width()), double(context->height()));
    return *context->makeImage();
}

// The name of the model's root: "(none)" without a model, "(unnamed)" for a root without one.
std::string built(const Grid& grid, std::optional<Form> form, bool withTexture = true) {
    const auto node =
        model(grid.pixels(form), withTexture ? std::optional(texture(grid)) : std::nullopt);
    if (!node) return "(none)";
    return node->name().value_or("(unnamed)");
}

class DispatchTest : public ::testing::Test {
protected:
    // The postcard's back is drawn with fonts.
    static void SetUpTestSuite() { ASSERT_NE(gfx::ensureGuiApplication(), nullptr); }
};

TEST_F(DispatchTest, EveryFormReachesItsBuilder) {
    struct Case {
        Form form;
        std::function<Grid()> grid;
        std::string model;
    };
    using namespace test::landmark;
    const std::vector<Case> cases{
        {Form::bottles, bottleOnItsCap, "bottles"},
        {Form::roundDish, [] { return filled(60, 60); }, "plate"},
        {Form::rectangularDish, [] { return filled(60, 60); }, "plate"},
        {Form::can, [] { return filled(60, 120); }, "can"},
        {Form::mug, mug, "mug"},
        {Form::snack, [] { return filled(40, 40); }, "snack"},
        {Form::building, [] { return filled(40, 60); }, "building"},
        {Form::figurine, [] { return filled(40, 40); }, "figurine"},
        {Form::stemware, [] { return filled(40, 40); }, "carving"},  // no stem: carved
        {Form::platter, [] { return filled(41, 40); }, "platter"},
        {Form::tower, [] { return towerGrid({}); }, "tower"},
        {Form::pagoda, [] { return pagodaGrid({}); }, "pagoda"},
        {Form::barge, [] { return bargeGrid({}); }, "barge"},
        {Form::nigiri, [] { return filled(60, 40); }, "(none)"},  // grey is no fish
        {Form::sweets, [] { return filled(40, 40); }, "(none)"},
        {Form::pastry,
         [] {
             Grid disc(40, 40);
             for (std::int64_t y = 0; y < 40; ++y)
                 for (std::int64_t x = 0; x < 40; ++x)
                     if (std::hypot(x + 0.5 - 20, y + 0.5 - 20) < 19) disc.set(x, y, crust);
             return disc;
         },
         "pastry"},
        {Form::statue, [] { return filled(60, 60); }, "(none)"},
        {Form::teacup, [] { return fromCraft(test::cupGrid(40, 40, 10)); }, "teacup"},
        {Form::signboard, [] { return fromCraft(test::boardGrid(40, 80, 16)); }, "signboard"},
        {Form::glassPanel, [] { return filled(40, 40); }, "(none)"},
        {Form::steamer, [] { return fromCraft(test::trayGrid({.w = 60, .h = 50, .wood = true})); },
         "steamer"},
        {Form::griddle, [] { return filled(40, 40); }, "(none)"},
        {Form::postcard, [] { return filled(100, 60); }, "Postcard"},
    };
    ASSERT_EQ(cases.size(), SubjectPixels::forms.size());
    for (const Case& c : cases) {
        EXPECT_EQ(built(c.grid(), c.form), c.model) << SubjectPixels::rawValue(c.form);
    }
}

TEST_F(DispatchTest, FallbacksOfDecliningBuilders) {
    struct Case {
        const char* name;
        std::function<Grid()> grid;
        std::optional<Form> form;
        bool withTexture;
        std::string model;
    };
    const std::vector<Case> cases{
        {"invalid grid with a texture", [] { return filled(13, 40); }, Form::can, true, "(none)"},
        {"invalid postcard", [] { return filled(40, 100); }, Form::postcard, true, "(none)"},
        // A turned bottle with a texture becomes the textured upright bottle, without one the
        // profile's own model; without a form the profile is turned as well.
        {"upright bottle", uprightBottle, Form::bottles, true, "bottles"},
        {"upright bottle, no texture", uprightBottle, Form::bottles, false, "(unnamed)"},
        {"turned, no form", uprightBottle, std::nullopt, true, "(unnamed)"},
        {"bottle fit fails", [] { return filled(60, 60); }, Form::bottles, true, "carving"},
        {"can fit fails", [] { return filled(60, 60); }, Form::can, true, "carving"},
        {"tower fit fails", [] { return filled(60, 100); }, Form::tower, true, "carving"},
        {"pagoda fit fails", [] { return filled(60, 100); }, Form::pagoda, true, "carving"},
        {"sparse snack", [] { return test::landmark::bargeGrid({}); }, Form::snack, true,
         "carving"},
        {"barge fit fails", [] { return filled(100, 60); }, Form::barge, true, "(none)"},
        {"no form", [] { return filled(60, 60); }, std::nullopt, true, "carving"},
        {"no form, no texture", [] { return filled(60, 60); }, std::nullopt, false, "carving"},
        {"tower, no texture", [] { return test::landmark::towerGrid({}); }, Form::tower, false,
         "tower"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(built(c.grid(), c.form, c.withTexture), c.model) << c.name;
}

TEST_F(DispatchTest, TurnedModelIsTheProfilesOwn) {
    const Grid grid = uprightBottle();
    const auto profile = turnedProfile(grid.pixels());
    ASSERT_TRUE(profile);
    const auto turned = model(grid.pixels(Form::bottles), std::nullopt);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->hierarchy().size(), turnedModel(*profile)->hierarchy().size());
}

// The size of the image the carving is painted with.
std::int64_t paintedWidth(scene::Node& carving) {
    for (const auto& node : carving.hierarchy()) {
        if (!node->geometry()) continue;
        for (const auto& material : node->geometry()->materials()) {
            if (const auto* image = material->diffuse.image()) return image->width();
        }
    }
    return 0;
}

TEST_F(DispatchTest, WithoutATextureTheGridPaintsItself) {
    const Grid grid = filled(60, 60);
    const auto own = model(grid.pixels(), std::nullopt);
    ASSERT_TRUE(own);
    EXPECT_EQ(paintedWidth(*own), 60);
    const auto textured = model(grid.pixels(), texture(grid));
    ASSERT_TRUE(textured);
    EXPECT_EQ(paintedWidth(*textured), 256);
}

TEST_F(DispatchTest, AnyBytesOfEveryFormStayInsideTheGrid) {
    // Gift grids carry whatever their file holds: random pixels, some fully opaque (postcards
    // need that), reach every builder without a read outside the grid (the sanitizer build
    // watches), and what they make is a model of the grid's size.
    std::mt19937 random(16);
    for (const auto& [form, raw] : SubjectPixels::forms) {
        SCOPED_TRACE(raw);
        for (int i = 0; i < 3; ++i) {
            const std::int64_t w = 14 + std::int64_t(random() % 60),
                               h = 14 + std::int64_t(random() % 60);
            Grid grid(w, h);
            for (std::size_t b = 0; b < grid.rgba.size(); ++b) {
                grid.rgba[b] = std::uint8_t(random());
                if (b % 4 == 3 && i == 2) grid.rgba[b] = 255;
            }
            const SubjectPixels pixels = grid.pixels(form);
            if (!pixels.validShape()) continue;
            const auto built = model(pixels, i == 0 ? std::nullopt : std::optional(grid.image()));
            if (!built) continue;  // a declining builder with nothing to fall back on
            // The model stands for the grid: finite, not flat in its picture plane, and no wider
            // or taller (at its unit scale) than half again the grid's longer side over its
            // shorter one.
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
            const auto bounds = built->boundsIfAny();
            ASSERT_TRUE(bounds);
            ASSERT_TRUE(std::isfinite(bounds->min.x) && std::isfinite(bounds->min.y) &&
                        std::isfinite(bounds->min.z) && std::isfinite(bounds->max.x) &&
                        std::isfinite(bounds->max.y) && std::isfinite(bounds->max.z));
            const geo::Vec3d size = bounds->size();
            const double elongation = double(std::max(w, h)) / double(std::min(w, h));
            EXPECT_GT(std::min(size.x, size.y), 0.1);
            EXPECT_LE(std::max(size.x, size.y), 1.5 * elongation);
        }
    }
}

}  // namespace
}  // namespace qv
