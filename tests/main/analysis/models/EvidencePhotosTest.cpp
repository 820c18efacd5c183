// The photo evidence and the general-scene test on real photos with the real vision models.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "main/analysis/Sculptor.h"
#include "platform/imageio/ImageSource.h"
#include "tests/main/analysis/models/TestPhotos.h"

namespace qv {
namespace {

using test::CountingService;
using test::open;
using test::Photo;

Sculptor::Evidence evidenceOf(const Photo& photo, CountingService& vision) {
    auto evidence = Sculptor::analyze(vision, photo.image);
    if (!evidence) throw std::runtime_error("no evidence");
    return *evidence;
}

TEST(EvidencePhotos, AstronautHasAFaceAndPersonPixels) {
    CountingService vision;
    const auto evidence = evidenceOf(open("python3-skimage/astronaut.png"), vision);
    ASSERT_FALSE(evidence.faces.empty());
    // The face, bottom-left as reported, leads the people top-left.
    ASSERT_FALSE(evidence.people.empty());
    EXPECT_EQ(evidence.people.front(), geo::bottomLeftToTopLeft(evidence.faces.front()));
    // The face sits in the upper half of the portrait.
    EXPECT_LT(evidence.people.front().midY(), 0.5);
    EXPECT_GT(evidence.exclusions().size(), evidence.people.size());
}

TEST(EvidencePhotos, AnOpenHandIsBoxed) {
    CountingService vision;
    const auto evidence = evidenceOf(open("opencv-doc/opencv4/html/handSrc.jpg"), vision);
    EXPECT_TRUE(evidence.hasHands);
    // Beyond the faces and the bodies' halves, the people hold at least one hand box.
    EXPECT_GT(evidence.people.size(), evidence.faces.size() + evidence.bodies.size());
}

TEST(EvidencePhotos, ChelseaIsAPet) {
    CountingService vision;
    const auto evidence = evidenceOf(open("python3-skimage/chelsea.png"), vision);
    ASSERT_FALSE(evidence.pets.empty());
    EXPECT_TRUE(geo::Rect({{0, 0}, {1, 1}}).contains(evidence.pets.front()));
}

TEST(EvidencePhotos, CoffeeShowsNobodyAndLooksForHandsInStrips) {
    CountingService vision;
    const auto evidence = evidenceOf(open("python3-skimage/coffee.png"), vision);
    EXPECT_TRUE(evidence.faces.empty());
    EXPECT_TRUE(evidence.bodies.empty());
    EXPECT_TRUE(evidence.pets.empty());
    EXPECT_FALSE(evidence.hasHands);
    EXPECT_TRUE(evidence.exclusions().empty());
    EXPECT_GT(score(evidence.scores, "cup"), 0.1f);
    EXPECT_GE(score(evidence.scores, "tableware"), 0.1f);
    EXPECT_EQ(vision.calls, 4);  // the photo, then three strips
}

TEST(EvidencePhotos, TheRocketAtDuskMayBecomeAPostcardTheAstronautMayNot) {
    CountingService vision;
    const Sculptor sculptor(vision);
    const Photo rocket = open("python3-skimage/rocket.jpg");
    const auto rocketEvidence = Sculptor::analyze(vision, rocket.image);
    ASSERT_TRUE(rocketEvidence);
    EXPECT_TRUE(sculptor.allowsGeneralScene(*rocketEvidence, SkipReason::cutOff, &rocket.source));

    const Photo astronaut = open("python3-skimage/astronaut.png");
    const auto astronautEvidence = Sculptor::analyze(vision, astronaut.image);
    ASSERT_TRUE(astronautEvidence);
    EXPECT_FALSE(
        sculptor.allowsGeneralScene(*astronautEvidence, SkipReason::cutOff, &astronaut.source));
}

}  // namespace
}  // namespace qv
