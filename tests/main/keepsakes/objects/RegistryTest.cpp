#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "main/keepsakes/objects/Dispatch.h"
#include "main/keepsakes/objects/Registry.h"
#include "platform/graphics/GuiApplication.h"
#include "tests/main/keepsakes/objects/LandmarkGrid.h"

namespace qv {
namespace {

using Form = SubjectPixels::Form;
using test::vessel::Grid;

// A hollow frame: too sparse for the dense reliefs, with no profile, fish, crust or fit in it.
Grid frame(std::int64_t w, std::int64_t h) {
    Grid grid(w, h);
    grid.fill(0, 0, w, h, {128, 128, 128});
    grid.fill(3, 3, w - 3, h - 3, {0, 0, 0}, 0);
    return grid;
}

TEST(Registry, EveryFormHasExactlyOneRow) {
    for (const auto& [form, raw] : SubjectPixels::forms) {
        SCOPED_TRACE(raw);
        std::vector<const ObjectBuilder*> rows;
        for (const ObjectBuilder& row : objectBuilders())
            for (const auto& made : row.forms)
                if (made.form == form) rows.push_back(&row);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(builderOf(form), rows.front());
    }
    // A row either builds its forms or only reads for the routing.
    for (const ObjectBuilder& row : objectBuilders()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.forms.empty(), row.make == nullptr);
        if (row.forms.empty()) {
            EXPECT_NE(row.recognizes, nullptr);
        }
    }
}

class RegistryDispatch : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(gfx::ensureGuiApplication(), nullptr); }
};

// The name of the model's root: "(none)" without a model.
std::string built(const SubjectPixels& pixels, const std::any& fit = {}) {
    const auto node = model(pixels, std::nullopt, fit);
    if (!node) return "(none)";
    return node->name().value_or("(unnamed)");
}

TEST_F(RegistryDispatch, DeclinedBuildersGiveTheCarvingOrNothing) {
    // Every builder that can decline a valid grid declines the hollow frame; the dish, figurine
    // and platter builders never do, and a postcard must be opaque.
    struct Case {
        Form form;
        std::string model;
    };
    const std::vector<Case> cases{
        {Form::bottles, "carving"},       {Form::roundDish, "plate"},
        {Form::rectangularDish, "plate"}, {Form::can, "carving"},
        {Form::mug, "carving"},           {Form::snack, "carving"},
        {Form::building, "carving"},      {Form::figurine, "figurine"},
        {Form::stemware, "carving"},      {Form::platter, "platter"},
        {Form::tower, "carving"},         {Form::pagoda, "carving"},
        {Form::barge, "(none)"},          {Form::nigiri, "(none)"},
        {Form::sweets, "(none)"},         {Form::statue, "(none)"},
        {Form::teacup, "(none)"},         {Form::signboard, "(none)"},
        {Form::glassPanel, "(none)"},     {Form::steamer, "(none)"},
        {Form::griddle, "(none)"},        {Form::pastry, "(none)"},
        {Form::postcard, "(none)"},
    };
    ASSERT_EQ(cases.size(), SubjectPixels::forms.size());
    const Grid grid = frame(60, 60);
    for (const Case& c : cases)
        EXPECT_EQ(built(grid.pixels(c.form)), c.model) << SubjectPixels::rawValue(c.form);
}

TEST_F(RegistryDispatch, TheBargeIsMadeFromTheFitItsRecognitionHandsOver) {
    const SubjectPixels barge = test::landmark::bargeGrid({}).pixels();
    const CutoutCues::Labels watercraft{"watercraft"};
    const LabelScores none;
    const auto seen =
        builderOf(Form::barge)->recognizes({barge, watercraft, watercraft, none, none});
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->form, Form::barge);
    // Not measured again: the handed fit makes the barge even on pixels that show none.
    const SubjectPixels plain = frame(100, 60).pixels(Form::barge);
    EXPECT_EQ(built(plain), "(none)");
    EXPECT_EQ(built(plain, seen->fit), "barge");
}

}  // namespace
}  // namespace qv
