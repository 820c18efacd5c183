#include <gtest/gtest.h>

#include "platform/vision/Detector.h"
#include "platform/vision/HandPose.h"

namespace qv::vision {
namespace {

TEST(PalmRegions, WholeImageThenFourOverlappingTiles) {
    const auto regions = palmRegions(cv::Size(1000, 500));
    ASSERT_EQ(regions.size(), 5u);
    EXPECT_EQ(regions[0], cv::Rect(0, 0, 1000, 500));
    const cv::Rect image(0, 0, 1000, 500);
    cv::Mat1b covered(500, 1000, uchar(0));
    for (size_t i = 1; i < regions.size(); ++i) {
        EXPECT_EQ(regions[i] & image, regions[i]);
        EXPECT_EQ(regions[i].size(), cv::Size(600, 300));
        covered(regions[i]).setTo(1);
    }
    EXPECT_EQ(cv::countNonZero(covered), 1000 * 500);
    // Neighbouring tiles share a band, so a hand on a seam is whole in one.
    EXPECT_EQ((regions[1] & regions[2]).width, 200);
    EXPECT_EQ((regions[1] & regions[3]).height, 100);
}

TEST(MergePalms, OnePalmPerHandBestFirst) {
    Palm a{0.7f, {100, 100, 50, 50}, {}}, b{0.9f, {105, 102, 50, 50}, {}},
        c{0.6f, {400, 100, 50, 50}, {}};
    const auto merged = mergePalms({a, b, c});
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_FLOAT_EQ(merged[0].score, 0.9f);
    EXPECT_FLOAT_EQ(merged[1].score, 0.6f);
}

Palm palmPointing(cv::Point2f wrist, cv::Point2f middleBase) {
    Palm p;
    p.score = 0.9f;
    p.box = {90, 90, 20, 20};
    p.keypoints[0] = wrist;
    p.keypoints[2] = middleBase;
    return p;
}

TEST(HandRegion, TurnsTheFingersUpAndReachesPastThem) {
    struct Case {
        cv::Point2f wrist, base, up;
    } cases[] = {
        {{100, 110}, {100, 95}, {0, -1}},  // fingers up
        {{90, 100}, {110, 100}, {1, 0}},   // fingers to the right
        {{100, 95}, {100, 110}, {0, 1}},   // fingers down
    };
    for (const Case& c : cases) {
        const HandRegion r = handRegion(palmPointing(c.wrist, c.base));
        EXPECT_NEAR(r.up.x, c.up.x, 1e-6);
        EXPECT_NEAR(r.up.y, c.up.y, 1e-6);
        EXPECT_FLOAT_EQ(r.side, 52);  // 2.6 times the palm box
        // Half the box height from the palm's centre towards the fingers.
        EXPECT_NEAR(r.center.x, 100 + 10 * c.up.x, 1e-5);
        EXPECT_NEAR(r.center.y, 100 + 10 * c.up.y, 1e-5);

        const cv::Matx23f m = r.toImage(224);
        auto at = [&](float x, float y) {
            return cv::Point2f(m(0, 0) * x + m(0, 1) * y + m(0, 2),
                               m(1, 0) * x + m(1, 1) * y + m(1, 2));
        };
        const cv::Point2f mid = at(112, 112), topMiddle = at(112, 0);
        EXPECT_NEAR(mid.x, r.center.x, 1e-4);
        EXPECT_NEAR(mid.y, r.center.y, 1e-4);
        // The input's top edge is where the fingers point.
        EXPECT_NEAR(topMiddle.x, r.center.x + 26 * c.up.x, 1e-4);
        EXPECT_NEAR(topMiddle.y, r.center.y + 26 * c.up.y, 1e-4);
    }
    // Coincident keypoints still give a region (upright).
    const HandRegion r = handRegion(palmPointing({100, 100}, {100, 100}));
    EXPECT_FLOAT_EQ(r.up.y, -1);
}

TEST(HandObservation, NormalisedBottomLeftWithOutsideJointsAtZeroConfidence) {
    Hand hand;
    hand.presence = 0.95f;
    for (auto& j : hand.joints) j = {50, 25};
    hand.joints[4] = {-10, 25};   // the thumb tip past the left edge
    hand.joints[8] = {200, 100};  // the bottom-right corner, still inside
    const HandObservation obs = handObservation(hand, cv::Size(200, 100));
    ASSERT_TRUE(obs.recognizedPoints);
    ASSERT_EQ(obs.recognizedPoints->size(), size_t(kHandJointCount));
    EXPECT_FLOAT_EQ(obs.confidence, 0.95f);
    const auto& p = *obs.recognizedPoints;
    EXPECT_DOUBLE_EQ(p[0].location.x, 0.25);
    EXPECT_DOUBLE_EQ(p[0].location.y, 0.75);
    EXPECT_FLOAT_EQ(p[0].confidence, 0.95f);
    EXPECT_DOUBLE_EQ(p[4].location.x, 0.0);
    EXPECT_FLOAT_EQ(p[4].confidence, 0.0f);
    EXPECT_DOUBLE_EQ(p[8].location.x, 1.0);
    EXPECT_DOUBLE_EQ(p[8].location.y, 0.0);
    EXPECT_FLOAT_EQ(p[8].confidence, 0.95f);
}

TEST(DecodePalms, MapsTheLetterboxBackToImagePixels) {
    int rs[] = {1, 2016, 18}, ls[] = {1, 2016, 1};
    cv::Mat reg(3, rs, CV_32F, cv::Scalar(0)), logit(3, ls, CV_32F, cv::Scalar(-10));
    // The first anchor, centre (4, 4) in input pixels, a 16 px box.
    reg.ptr<float>()[2] = 16;
    reg.ptr<float>()[3] = 16;
    logit.ptr<float>()[0] = 5;
    const cv::Mat3b rgb(96, 384, cv::Vec3b(0, 0, 0));
    const Letterbox input = letterbox(rgb, cv::Rect(0, 0, 384, 96), kPalmInput);
    const auto palms = decodePalms(reg, logit, input);
    ASSERT_EQ(palms.size(), 1u);
    // Scale 0.5, 72 px of black above the image in the input.
    EXPECT_NEAR(palms[0].box.x, (4 - 8) * 2.0f, 1e-3);
    EXPECT_NEAR(palms[0].box.y, (4 - 8 - 72) * 2.0f, 1e-3);
    EXPECT_NEAR(palms[0].box.width, 32, 1e-3);
    EXPECT_NEAR(palms[0].keypoints[0].x, 8, 1e-3);  // keypoints at the anchor
}

}  // namespace
}  // namespace qv::vision
