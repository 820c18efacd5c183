// Builders on real stamps with their own transparency: the cut-out road runs without the
// vision models.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "main/cutout/SubjectLifter.h"
#include "main/keepsakes/objects/BottleModel.h"
#include "main/keepsakes/objects/CanModel.h"
#include "main/keepsakes/objects/EverydayModels.h"
#include "main/keepsakes/objects/FoodSculpture.h"
#include "platform/imageio/ImageSource.h"
#include "testing/platform/ScriptedService.h"

namespace qv {
namespace {

// The two halves of one lifted stamp: the grid that classifiers and builders measure, and the
// texture handed to the builders beside it.
struct Cut {
    SubjectPixels pixels;
    gfx::Image texture;
};

// Each step that yields nothing throws with the photo's path, so a missing or unreadable stamp
// fails the test by name before an empty result is dereferenced.
Cut cutOut(const std::string& relative) {
    const std::string path = std::string(QUORVEL_TEST_PHOTOS_DIR) + "/" + relative;
    auto source = imageio::ImageSource::open(path);
    if (!source) throw std::runtime_error("missing test photo " + path);
    const auto size = source->pixelSize();
    const auto photo = SubjectLifter::upright(*source, std::max(size.width, size.height));
    if (!photo) throw std::runtime_error("undecodable test photo " + path);
    vision::ScriptedService::Script failing;
    // The scripted service reports this failure when asked, so the cut-out has to come from the
    // stamp's own alpha.
    failing.failure = "a stamp with its own transparency needs no vision";
    vision::ScriptedService vision(failing);
    const auto cut = SubjectLifter(vision).select(*photo, SubjectChoice::automatic());
    if (!cut) throw std::runtime_error("no cut-out of " + path);
    const auto grid = SubjectLifter::grid(cut->image);
    if (!grid) throw std::runtime_error("no grid of " + path);
    // Grid and texture both derive from the same cut, which keeps them showing the same subject.
    return {grid->pixels, SubjectLifter::texture(&*source, cut->image, cut->bounds)};
}

TEST(VesselPhotosTest, MincePieIsAPastry) {
    Cut pie = cutOut("tuxpaint-stamps-default/seasonal/christmas/Mince_Pie.png");
    const auto form = FoodSculpture::classify(pie.pixels, {"pastry"});
    ASSERT_EQ(form, SubjectPixels::Form::pastry);
    // make takes no form argument, so the classified form has to be stored in the pixels first.
    pie.pixels.form = form;
    const auto model = FoodSculpture::make(pie.pixels, pie.texture);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->name(), "pastry");
}

TEST(VesselPhotosTest, GasCylinderIsNeitherACanNorBottlesOnTheirCaps) {
    // Three times as tall as wide, beyond a can's 2.65, and with nothing bright at its bottom.
    Cut cylinder = cutOut("tuxpaint-stamps-default/household/cylinder.png");
    EXPECT_FALSE(CanModel::fits(cylinder.pixels));
    // Setting the form by hand rules out a missing form as the cause, leaving make to refuse the
    // cylinder itself.
    cylinder.pixels.form = SubjectPixels::Form::can;
    EXPECT_FALSE(CanModel::make(cylinder.pixels, cylinder.texture));
    cylinder.pixels.form = SubjectPixels::Form::bottles;
    EXPECT_FALSE(BottleModel::make(cylinder.pixels, cylinder.texture));
}

TEST(VesselPhotosTest, WhiteMugIsAMugWithAHandle) {
    Cut mug = cutOut("tuxpaint-stamps-default/household/dishes/mug.png");
    const auto form = EverydayModels::classify(mug.pixels, {"cup"});
    // ASSERT ends the test on a wrong form, so make never runs with it.
    ASSERT_EQ(form, SubjectPixels::Form::mug);
    mug.pixels.form = form;
    const auto model = EverydayModels::make(mug.pixels, mug.texture);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->name(), "mug");
    // The model's name does not prove that a handle was built, so its node is looked up
    // separately.
    EXPECT_TRUE(model->childNode("handle", false));
}

}  // namespace
}  // namespace qv
