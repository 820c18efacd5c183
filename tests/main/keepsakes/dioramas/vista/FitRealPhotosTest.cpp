// The prop and vista detectors on real photos, with every theme forced and every branch's labels
// scripted: per photo, what each must find and what it must not; whatever they find must be a
// valid record that reads back from its JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "main/cutout/SubjectLifter.h"
#include "main/keepsakes/dioramas/vista/PropFit.h"
#include "main/keepsakes/dioramas/vista/VistaFit.h"
#include "main/survey/SceneSurvey.h"
#include "platform/imageio/ImageSource.h"
#include "tests/main/keepsakes/dioramas/RecordCoding.h"

namespace qv {
namespace {

using Kind = charm::Kind;

gfx::Image photo(const std::string& relative) {
    const std::string path = std::string(QUORVEL_TEST_PHOTOS_DIR) + "/" + relative;
    auto source = imageio::ImageSource::open(path);
    if (!source) throw std::runtime_error("missing test photo " + path);
    const auto size = source->pixelSize();
    auto image = SubjectLifter::upright(*source, std::max(size.width, size.height));
    if (!image) throw std::runtime_error("undecodable test photo " + path);
    return *image;
}

SceneSurvey survey(const gfx::Image& image, std::optional<Kind> kind, LabelScores scores) {
    auto s = SceneSurvey::make(image, kind, std::move(scores), std::vector<geo::Rect>{});
    if (!s) throw std::runtime_error("no survey");
    return *s;
}

// What each forced theme or scripted branch may find on a photo: nothing, or a valid record.
// Where a record stands on a photo that shows nothing of the kind (the cableway tower in the
// cup, the veranda on the cat), it is at least valid and reads back.
enum class Find { nothing, record };
constexpr Find o = Find::nothing, R = Find::record;

struct PhotoCase {
    const char* name;
    const char* path;
    // One per theme of `propThemes`, one per branch of `vistaBranches`.
    std::vector<Find> props, vistas;
};

const std::vector<std::pair<Kind, LabelScores>> propThemes = {
    {Kind::balloons, {{"balloon", 0.6f}}},
    {Kind::balloons, {{"headgear", 0.5f}, {"costume", 0.5f}}},
    {Kind::cableCar, {}},
    {Kind::lantern, {{"window", 0.6f}}},
    {Kind::lantern, {{"outdoor", 0.6f}}},
    {Kind::palette, {}},
};

const std::vector<LabelScores> vistaBranches = {
    {{"outdoor", 0.6f}, {"cityscape", 0.6f}, {"fence", 0.6f}, {"building", 0.6f}},
    {{"outdoor", 0.6f}, {"forest", 0.6f}, {"fence", 0.6f}},
    {{"outdoor", 0.6f}, {"lake", 0.6f}, {"structure", 0.6f}},
    {{"outdoor", 0.6f}, {"hill", 0.6f}, {"wood_processed", 0.6f}, {"fence", 0.6f}},
    {{"outdoor", 0.6f}, {"lake", 0.6f}, {"hill", 0.6f}, {"boat", 0.6f}},
    {{"outdoor", 0.6f},
     {"wood_processed", 0.6f},
     {"furniture", 0.6f},
     {"table", 0.6f},
     {"fence", 0.6f}},
    {{"outdoor", 0.38f}, {"forest", 0.6f}, {"wood_natural", 0.6f}, {"water", 0.6f}},
};

// None of the photos shows balloons, a palette, water or a harbour; the rocket under a clear sky
// gives nothing to any detector.
const PhotoCase photoCases[] = {
    {"coffee", "python3-skimage/coffee.png", {o, o, R, o, R, o}, {o, o, o, R, o, o, o}},
    {"rocket", "python3-skimage/rocket.jpg", {o, o, o, o, o, o}, {o, o, o, o, o, o, o}},
    {"chelsea", "python3-skimage/chelsea.png", {o, o, R, o, R, o}, {o, o, o, o, o, o, o}},
    {"leuvenA", "opencv-doc/examples/data/leuvenA.jpg", {o, o, R, o, o, o},
     {o, o, o, o, o, o, o}},
};

class FitRealPhotos : public testing::TestWithParam<PhotoCase> {};

TEST_P(FitRealPhotos, EachThemeFindsWhatThePhotoHolds) {
    const PhotoCase& c = GetParam();
    const gfx::Image image = photo(c.path);
    ASSERT_EQ(c.props.size(), propThemes.size());
    for (std::size_t i = 0; i < propThemes.size(); ++i) {
        SCOPED_TRACE("theme " + std::to_string(i));
        const auto& [kind, scores] = propThemes[i];
        const auto fit = PropFit::detect(survey(image, kind, scores));
        if (c.props[i] == Find::nothing) {
            EXPECT_FALSE(fit) << json::encode(*fit);
            continue;
        }
        ASSERT_TRUE(fit);
        EXPECT_TRUE(fit->valid()) << json::encode(*fit);
        test::expectRoundTrip(*fit);
    }
}

TEST_P(FitRealPhotos, EachBranchFindsAValidVistaOrNothing) {
    const PhotoCase& c = GetParam();
    const gfx::Image image = photo(c.path);
    ASSERT_EQ(c.vistas.size(), vistaBranches.size());
    for (std::size_t i = 0; i < vistaBranches.size(); ++i) {
        SCOPED_TRACE("branch " + std::to_string(i));
        const auto fit = VistaFit::detect(survey(image, std::nullopt, vistaBranches[i]));
        if (c.vistas[i] == Find::nothing) {
            EXPECT_FALSE(fit) << json::encode(*fit);
            continue;
        }
        ASSERT_TRUE(fit);
        EXPECT_NE(fit->kind(), VistaFit::Kind::harbor) << json::encode(*fit);
        EXPECT_TRUE(fit->valid()) << json::encode(*fit);
        test::expectRoundTrip(*fit);
    }
}

INSTANTIATE_TEST_SUITE_P(Photos, FitRealPhotos, testing::ValuesIn(photoCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
