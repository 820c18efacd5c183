// Theme recognition on real photos with the real classifier.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "main/cutout/SubjectLifter.h"
#include "main/keepsakes/charms/SceneCharm.h"
#include "platform/imageio/ImageSource.h"
#include "platform/vision/Vision.h"

namespace qv {
namespace {

// Throws when the photo can't be opened, decoded or classified, so that a broken setup is not
// mistaken for a photo without a theme. A returned Recognition may still have no charm, and its
// scores can be read either way.
SceneCharm::Recognition recognize(const std::string& name) {
    const std::string path = std::string(QUORVEL_TEST_PHOTOS_DIR) + "/python3-skimage/" + name;
    auto source = imageio::ImageSource::open(path);
    if (!source) throw std::runtime_error("missing test photo " + path);
    const auto size = source->pixelSize();
    // The longer side is passed as the size limit, so the limit is no smaller than the photo
    // itself.
    auto photo = SubjectLifter::upright(*source, std::max(size.width, size.height));
    if (!photo) throw std::runtime_error("undecodable test photo " + path);
    auto recognition = SceneCharm::recognize(vision::modelService(), *photo);
    if (!recognition) throw std::runtime_error("not classified: " + path);
    return *recognition;
}

TEST(SceneRecognitionRealPhotos, RocketAtDuskIsACityByBuildingAndSky) {
    const auto r = recognize("rocket.jpg");
    // Has to stop the test on failure, since the lines below dereference the charm.
    ASSERT_TRUE(r.charm);
    EXPECT_EQ(r.charm->kind, SceneCharm::Kind::skyline);
    ASSERT_TRUE(r.charm->appearance);
    EXPECT_FALSE(r.charm->appearance->detail);
    EXPECT_EQ(r.charm->title(), "City lights charm");
    // The scores are checked only against lower bounds, which leaves room for small shifts in the
    // classifier's output.
    EXPECT_GT(score(r.scores, "building"), 0.2f);
    EXPECT_GT(score(r.scores, "sky"), 0.8f);
}

TEST(SceneRecognitionRealPhotos, CatStopsAtTheWildlifeTest) {
    const auto r = recognize("chelsea.png");
    EXPECT_FALSE(r.charm);
    // The label shows that the classifier did see the subject, so the absent charm is a decision
    // made on the scores and not a failed classification.
    EXPECT_TRUE(r.scores.contains("animal"));
}

TEST(SceneRecognitionRealPhotos, PortraitHasNoTheme) {
    const auto r = recognize("astronaut.png");
    EXPECT_FALSE(r.charm);
    EXPECT_TRUE(r.scores.contains("people"));
}

// A cup on its saucer fills the photo: tableware, and no scene around it to make a charm of.
TEST(SceneRecognitionRealPhotos, CoffeeCupIsTablewareWithoutATheme) {
    const auto r = recognize("coffee.png");
    EXPECT_TRUE(r.scores.contains("cup"));
    EXPECT_TRUE(r.scores.contains("tableware"));
    EXPECT_FALSE(r.charm);
}

}  // namespace
}  // namespace qv
