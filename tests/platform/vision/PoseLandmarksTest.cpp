/*
 * Checks the three steps from a person box to a better one: choosing the square region, turning
 * raw output tensors into landmarks in image coordinates, and tightening the box with those
 * landmarks. Each test builds its step's input by hand, so no model runs and the tests don't
 * depend on one another.
 */
#include <gtest/gtest.h>

#include "platform/vision/Error.h"
#include "platform/vision/PoseLandmarks.h"

namespace qv::vision {
namespace {

TEST(PoseRegion, SquareAroundTheBoxCentre) {
    // The longer side, 200, times 1.25 gives 250 for both sides, and the centre stays at (140,
    // 150).
    const cv::Rect2f r = poseRegion({100, 50, 80, 200});
    EXPECT_FLOAT_EQ(r.width, 250);
    EXPECT_FLOAT_EQ(r.height, 250);
    EXPECT_FLOAT_EQ(r.x + r.width / 2, 140);
    EXPECT_FLOAT_EQ(r.y + r.height / 2, 150);
}

TEST(DecodePose, KeepsTheLandmarksItIsSureOf) {
    // 195 floats are 39 points of five values. The fill of -5 keeps points not set below from
    // counting, since a point needs both its visibility and its presence value to be high.
    cv::Mat lm(1, 195, CV_32F, cv::Scalar(-5)), presence(1, 1, CV_32F, cv::Scalar(0.9f));
    float* v = lm.ptr<float>();
    auto set = [&](int i, float x, float y, float vis, float pres) {
        v[i * 5] = x, v[i * 5 + 1] = y, v[i * 5 + 3] = vis, v[i * 5 + 4] = pres;
    };
    set(0, 128, 64, 3, 3);     // sure
    set(11, 100, 100, 3, -3);  // visible but maybe not there
    set(12, 150, 100, -3, 3);  // there but hidden
    set(33, 10, 10, 9, 9);     // an auxiliary point, not the body
    // Coordinates on a 256 grid are scaled to the region and shifted by its corner: x = 1000 + 128
    // * 512 / 256 = 1256.
    const Pose pose = decodePose(lm, presence, cv::Rect2f(1000, 2000, 512, 512));
    EXPECT_FLOAT_EQ(pose.presence, 0.9f);
    EXPECT_EQ(pose.visibleCount(), 1);
    ASSERT_TRUE(pose.landmarks[0]);
    EXPECT_FLOAT_EQ(pose.landmarks[0]->x, 1256);
    EXPECT_FLOAT_EQ(pose.landmarks[0]->y, 2128);

    EXPECT_THROW(decodePose(cv::Mat(1, 117, CV_32F), presence, {0, 0, 256, 256}), Error);
}

// A standing body: head at y 100, shoulders 150 (x 80...120), hands 260
// (x 70...130), hips 250, feet 400. u is a fifth of the 300 px extent, 60,
// with head and feet; without one of them, half the torso's length, 50.25.
Pose standing(bool head, bool feet) {
    Pose p;
    p.presence = 0.99f;
    if (head) p.landmarks[0] = cv::Point2f(100, 100);
    p.landmarks[11] = cv::Point2f(80, 150);
    p.landmarks[12] = cv::Point2f(120, 150);
    p.landmarks[23] = cv::Point2f(90, 250);
    p.landmarks[24] = cv::Point2f(110, 250);
    p.landmarks[15] = cv::Point2f(70, 260);
    p.landmarks[16] = cv::Point2f(130, 260);
    if (feet) p.landmarks[31] = cv::Point2f(100, 400);
    return p;
}

TEST(TightenedBox, HeadAndFeetSetTheHeightTheSidesOnlyGrow) {
    const cv::Size image(1000, 1000);
    // With u = 60 the top is 100 - 0.6 * 60 = 64 and the bottom 400 + 0.3 * 60 = 418, hence height
    // 354. Growth stops at 15 % of the person box per side: a box 20 wide at x 90 reaches only 87
    // to 113, though the hands lie at 70 and 130.
    struct Case {
        const char* what;
        Pose pose;
        cv::Rect2f person;
        std::optional<cv::Rect2f> box;
    } cases[] = {
        {"head and feet", standing(true, true), {40, 20, 120, 460}, cv::Rect2f(40, 64, 120, 354)},
        {"no feet: bottom stays",
         standing(true, false),
         {40, 20, 120, 460},
         cv::Rect2f(40, 69.85f, 120, 410.15f)},
        {"no head: top stays",
         standing(false, true),
         {40, 20, 120, 460},
         cv::Rect2f(40, 20, 120, 395.075f)},
        {"a narrow box widens past the hands",
         standing(true, true),
         {90, 60, 20, 360},
         cv::Rect2f(87, 64, 26, 354)},
        {"never past the person box grown 15 %",
         standing(true, true),
         {95, 90, 10, 100},
         cv::Rect2f(93.5f, 75, 13, 130)},
    };
    for (const Case& c : cases) {
        const auto box = tightenedBox(c.pose, c.person, image);
        ASSERT_TRUE(box) << c.what;
        EXPECT_NEAR(box->x, c.box->x, 1e-3) << c.what;
        EXPECT_NEAR(box->y, c.box->y, 1e-3) << c.what;
        EXPECT_NEAR(box->width, c.box->width, 1e-3) << c.what;
        EXPECT_NEAR(box->height, c.box->height, 1e-3) << c.what;
    }
    // Presence 0.2 rejects even a full set of landmarks, and one landmark is too few even at
    // presence 0.99.
    Pose absent = standing(true, true);
    absent.presence = 0.2f;
    EXPECT_FALSE(tightenedBox(absent, {40, 20, 120, 460}, image));
    Pose few;
    few.presence = 0.99f;
    few.landmarks[0] = cv::Point2f(1, 1);
    EXPECT_FALSE(tightenedBox(few, {40, 20, 120, 460}, image));
}

}  // namespace
}  // namespace qv::vision
