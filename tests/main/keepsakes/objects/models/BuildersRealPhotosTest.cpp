// The builders on real photos lifted and classified by the real vision models.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "main/cutout/SubjectLifter.h"
#include "main/keepsakes/charms/SceneCharm.h"
#include "main/keepsakes/objects/Dispatch.h"
#include "main/keepsakes/objects/PostcardModel.h"
#include "main/keepsakes/objects/TowerModel.h"
#include "main/survey/SceneSurvey.h"
#include "platform/imageio/ImageSource.h"
#include "platform/vision/Vision.h"

namespace qv {
namespace {

struct Photo {
    imageio::ImageSource source;
    gfx::Image image;
};

Photo open(const std::string& path) {
    auto source = imageio::ImageSource::open(path);
    if (!source) throw std::runtime_error("missing photo " + path);
    const auto size = source->pixelSize();
    auto image = SubjectLifter::upright(*source, std::max(size.width, size.height));
    if (!image) throw std::runtime_error("undecodable photo " + path);
    return {*source, *image};
}

std::string testPhoto(const std::string& relative) {
    return std::string(QUORVEL_TEST_PHOTOS_DIR) + "/" + relative;
}

// The photo's subject as the analysis grids it, with the form the test names.
struct Subject {
    SubjectPixels pixels;
    gfx::Image texture;
};

Subject lift(const Photo& photo, const SubjectChoice& choice, SubjectPixels::Form form) {
    SubjectLifter sculptor(vision::modelService());
    const auto cut = sculptor.select(photo.image, choice);
    if (!cut)
        throw std::runtime_error(std::string("no cut-out: ") + std::string(name(cut.reason())));
    auto grid = SubjectLifter::grid(cut->image);
    if (!grid) throw std::runtime_error("no grid");
    grid->pixels.form = form;
    return {grid->pixels, SubjectLifter::texture(&photo.source, cut->image, cut->bounds)};
}

TEST(BuildersRealPhotos, RocketAsATowerIsATowerOrItsCarving) {
    // The rocket stands on the photo's bottom edge, so it is chosen by a point, not lifted
    // automatically (which refuses a subject the edges cut off).
    const Photo photo = open(testPhoto("python3-skimage/rocket.jpg"));
    const Subject rocket =
        lift(photo, SubjectChoice::subject({0.5, 0.5}), SubjectPixels::Form::tower);
    const auto node = model(rocket.pixels, rocket.texture);
    ASSERT_TRUE(node);
    const std::string kind = node->name().value_or("");
    EXPECT_TRUE(kind == "tower" || kind == "carving") << kind;
    EXPECT_EQ(kind == "tower", TowerModel::fit(rocket.pixels).has_value());
}

TEST(BuildersRealPhotos, DemoPagodaIsAPagoda) {
    const Photo photo = open(std::string(QUORVEL_SOURCE_DIR) + "/resources/20230402_173054.jpg");
    const Subject pagoda = lift(photo, SubjectChoice::automatic(), SubjectPixels::Form::pagoda);
    const auto node = model(pagoda.pixels, pagoda.texture);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->name(), "pagoda");
}

// The survey the analysis makes of a whole photo: the classifier's scores and its theme.
std::optional<double> scenicHorizon(const std::string& relative) {
    const Photo photo = open(testPhoto(relative));
    const auto recognition = SceneCharm::recognize(vision::modelService(), photo.image);
    if (!recognition) throw std::runtime_error("not classified: " + relative);
    const auto kind = recognition->charm ? std::optional(recognition->charm->kind) : std::nullopt;
    const auto survey =
        SceneSurvey::make(photo.image, kind, recognition->scores, std::vector<geo::Rect>{});
    if (!survey) throw std::runtime_error("no survey of " + relative);
    return PostcardModel::scenicHorizon(*survey);
}

TEST(BuildersRealPhotos, StarFieldAndCatAreNoScenicViews) {
    EXPECT_FALSE(scenicHorizon("python3-skimage/hubble_deep_field.jpg"));
    EXPECT_FALSE(scenicHorizon("python3-skimage/chelsea.png"));
}

}  // namespace
}  // namespace qv
