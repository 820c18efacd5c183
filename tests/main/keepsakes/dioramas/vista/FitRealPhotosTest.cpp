// The prop and vista detectors on real photos, with every theme forced and every branch's labels
// scripted: whatever they find must be a record the analysis can keep or rightly drop, and must
// read back from its JSON.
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

class FitRealPhotos : public testing::TestWithParam<const char*> {};

TEST_P(FitRealPhotos, EveryPropFoundIsValidAndReadsBack) {
    const gfx::Image image = photo(GetParam());
    const std::vector<std::pair<Kind, LabelScores>> themes = {
        {Kind::balloons, {{"balloon", 0.6f}}},
        {Kind::balloons, {{"headgear", 0.5f}, {"costume", 0.5f}}},
        {Kind::cableCar, {}},
        {Kind::lantern, {{"window", 0.6f}}},
        {Kind::lantern, {{"outdoor", 0.6f}}},
        {Kind::palette, {}},
    };
    for (const auto& [kind, scores] : themes) {
        const auto fit = PropFit::detect(survey(image, kind, scores));
        if (!fit) continue;
        EXPECT_TRUE(fit->valid()) << json::encode(*fit);
        test::expectRoundTrip(*fit);
    }
}

TEST_P(FitRealPhotos, EveryVistaFoundIsValidOrAHarborBelowRow80) {
    const gfx::Image image = photo(GetParam());
    const std::vector<LabelScores> branches = {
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
    for (const LabelScores& scores : branches) {
        const auto fit = VistaFit::detect(survey(image, std::nullopt, scores));
        if (!fit) continue;
        const bool deepHarbor = fit->kind() == VistaFit::Kind::harbor &&
                                std::any_of(fit->profile().begin(), fit->profile().end(),
                                            [](auto v) { return v > 80; });
        EXPECT_TRUE(fit->valid() || deepHarbor) << json::encode(*fit);
        test::expectRoundTrip(*fit);
    }
}

INSTANTIATE_TEST_SUITE_P(Photos, FitRealPhotos,
                         testing::Values("python3-skimage/coffee.png", "python3-skimage/rocket.jpg",
                                         "python3-skimage/chelsea.png",
                                         "opencv-doc/examples/data/leuvenA.jpg"),
                         [](const auto& info) {
                             const std::string path = info.param;
                             std::string name = path.substr(path.rfind('/') + 1);
                             name = name.substr(0, name.find('.'));
                             return name;
                         });

}  // namespace
}  // namespace qv
