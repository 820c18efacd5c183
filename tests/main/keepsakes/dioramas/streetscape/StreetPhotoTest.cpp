// The skyline reading on the surveys of real photos, made as the analysis makes them (upright,
// nothing to avoid), with scripted labels: the classifier knows few of the street labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "main/cutout/SubjectLifter.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "main/survey/SceneSurvey.h"
#include "platform/imageio/ImageSource.h"
#include "tests/main/keepsakes/dioramas/streetscape/StreetReadingSupport.h"

namespace qv {
namespace {

using Kind = charm::Kind;

SceneSurvey surveyOf(const std::string& relative, Kind kind, LabelScores scores) {
    const std::string path = std::string(QUORVEL_TEST_PHOTOS_DIR) + "/" + relative;
    auto source = imageio::ImageSource::open(path);
    if (!source) throw std::runtime_error("missing test photo " + path);
    const auto size = source->pixelSize();
    const auto photo = SubjectLifter::upright(*source, std::max(size.width, size.height));
    if (!photo) throw std::runtime_error("undecodable test photo " + path);
    return *SceneSurvey::make(*photo, kind, std::move(scores), std::vector<geo::Rect>{});
}

// A cobbled lane between gabled brick houses.
const SceneSurvey& leuven() {
    static const SceneSurvey survey =
        surveyOf("opencv-doc/examples/data/leuvenA.jpg", Kind::skyline, {});
    return survey;
}

SceneSurvey labelled(SceneSurvey survey, LabelScores scores, Kind kind) {
    survey.scores = std::move(scores);
    survey.kind = kind;
    return survey;
}

TEST(StreetPhotoTest, TheLeuvenLaneIsAGantryCrossingUnderItsRoofline) {
    const auto fit = StreetscapeFit::detect(
        labelled(leuven(), {{"crosswalk", 0.7f}, {"structure", 0.6f}}, Kind::skyline));
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->structure(), StreetscapeFit::Structure::crossing);
    EXPECT_EQ(fit->hasExhibit(), std::nullopt);
    EXPECT_TRUE(fit->valid());
    // The lane opens the sky in the middle bands; the gables stand at the sides.
    const std::vector<std::int64_t>& sky = fit->skyline();
    ASSERT_EQ(sky.size(), 8u);
    const auto lowestMiddle = *std::min_element(sky.begin() + 2, sky.begin() + 5);
    for (int band : {0, 1, 5, 6, 7})
        EXPECT_LT(sky[band], lowestMiddle) << ::testing::PrintToString(sky);
    const auto smallest = std::min_element(sky.begin(), sky.end()) - sky.begin();
    EXPECT_TRUE(smallest == 0 || smallest == 7) << ::testing::PrintToString(sky);
    EXPECT_EQ(fit->bounds().origin.y, double(*std::min_element(sky.begin(), sky.end())) / 96);
}

TEST(StreetPhotoTest, TheLeuvenHousesReachTooHighForADeck) {
    EXPECT_FALSE(StreetscapeFit::detect(
        labelled(leuven(), {{"fence", 0.5f}, {"raw_glass", 0.3f}}, Kind::skyline)));
}

TEST(StreetPhotoTest, TheRocketsDuskGivesNoStreet) {
    // Its dark sky is non-sky in every band, so every roof lies at row 0; the sunset city finds
    // facades from the top row.
    const SceneSurvey rocket = surveyOf("python3-skimage/rocket.jpg", Kind::skyline, {});
    const std::vector<LabelScores> labels = {
        {},
        {{"cityscape", 0.9f}, {"building", 0.9f}},
        {{"storefront", 0.9f}},
        {{"roof", 0.9f}, {"hill", 0.9f}},
        {{"crosswalk", 0.9f}, {"structure", 0.9f}},
        {{"billboards", 0.9f}, {"arch", 0.9f}, {"banner", 0.9f}},
        {{"hill", 0.9f}, {"optical_equipment", 0.9f}},
        {{"fence", 0.9f}, {"raw_glass", 0.9f}},
    };
    for (Kind kind : {Kind::skyline, Kind::sunset}) {
        for (const LabelScores& scores : labels) {
            const auto fit = StreetscapeFit::detect(labelled(rocket, scores, kind));
            EXPECT_FALSE(fit) << ::testing::PrintToString(fit);
        }
    }
}

}  // namespace
}  // namespace qv
