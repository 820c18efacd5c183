#include <gtest/gtest.h>

#include "platform/vision/PersonSegmenter.h"

namespace qv::vision {
namespace {

TEST(PersonSegmenter, LandscapeModelFromThreeToTwo) {
    struct Case {
        int w, h;
        bool landscape;
    } cases[] = {{1920, 1080, true},  {1500, 1000, true},  {1499, 1000, false},
                 {4000, 3000, false}, {1000, 1000, false}, {1080, 1920, false}};
    for (const Case& c : cases)
        EXPECT_EQ(usesLandscapeModel(c.w, c.h), c.landscape) << c.w << " x " << c.h;
}

TEST(PersonSegmenter, RegionsComeFromPeopleAndBelowFaces) {
    const std::vector<Detection> detections{
        {0, 0.8f, {0.5f, 0.5f, 0.5f, 0.25f}},  // a person at the right
        {16, 0.9f, {0.0f, 0.0f, 0.5f, 0.5f}},  // a dog: no person
    };
    const std::vector<Face> faces{{0.9f, {100, 20, 10, 10}}};
    const auto regions = personRegions(detections, faces, cv::Size(200, 100));
    ASSERT_EQ(regions.size(), 2u);
    // Grown by a tenth and clipped to the image.
    EXPECT_NEAR(regions[0].x, 0.45f, 1e-6);
    EXPECT_NEAR(regions[0].y, 0.475f, 1e-6);
    EXPECT_NEAR(regions[0].x + regions[0].width, 1.0f, 1e-6);
    EXPECT_NEAR(regions[0].y + regions[0].height, 0.775f, 1e-6);
    // Four face widths around the face's centre, from just above it down.
    EXPECT_NEAR(regions[1].x, 0.525f - 0.1f, 1e-6);
    EXPECT_NEAR(regions[1].width, 0.2f, 1e-6);
    EXPECT_NEAR(regions[1].y, 0.15f, 1e-6);
    EXPECT_NEAR(regions[1].y + regions[1].height, 1.0f, 1e-6);
}

TEST(PersonSegmenter, MaskKeepsTheImageAspectAndOnlyThePersonRegions) {
    const cv::Mat1f everywhere(256, 256, 1.0f);
    const cv::Mat3b rgb(300, 400, cv::Vec3b(90, 90, 90));
    const cv::Mat1b mask =
        personMask(everywhere, rgb, cv::Size(4000, 3000), {cv::Rect2f(0, 0, 0.5f, 1)});
    EXPECT_EQ(mask.size(), cv::Size(512, 384));
    EXPECT_EQ(mask(100, 100), 255);
    EXPECT_EQ(mask(100, 300), 0);
    EXPECT_EQ(cv::countNonZero(mask), 256 * 384);

    // A small image keeps its own size; no region, no person.
    const cv::Mat1b small = personMask(everywhere, rgb(cv::Rect(0, 0, 40, 30)), {40, 30}, {});
    EXPECT_EQ(small.size(), cv::Size(40, 30));
    EXPECT_EQ(cv::countNonZero(small), 0);
}

TEST(PersonSegmenter, PoseSilhouettesJoinTheMaskWithinTheirPerson) {
    // The segmenter sees nobody; the pose model outlines a person whose box
    // is the left half of the image, its region the whole image.
    const cv::Mat1f nobody(256, 256, 0.0f);
    const cv::Mat3b rgb(100, 200, cv::Vec3b(90, 90, 90));
    PersonPose seen{{0, 0.8f, {0.1f, 0.1f, 0.3f, 0.8f}}, {}};
    seen.pose.presence = 0.9f;
    seen.pose.silhouette = cv::Mat1f(256, 256, 1.0f);
    seen.pose.region = cv::Rect2f(0, -50, 200, 200);
    PersonPose unsure = seen;
    unsure.person.box = {0.6f, 0.1f, 0.3f, 0.8f};
    unsure.pose.presence = 0.2f;
    const cv::Mat1b mask = personMask(nobody, rgb, cv::Size(200, 100), {}, {seen, unsure});
    ASSERT_EQ(mask.size(), cv::Size(200, 100));
    EXPECT_EQ(mask(50, 50), 255);
    EXPECT_EQ(mask(2, 50), 255);  // the box grown by a tenth reaches the top
    EXPECT_EQ(mask(50, 100), 0);  // beyond the grown box
    EXPECT_EQ(mask(50, 150), 0);  // an absent pose adds nothing
}

TEST(PersonSegmenter, GuidedFilterSnapsASoftEdgeToTheImageEdge) {
    // The guide steps at column 20; the confidence ramps across 12...28.
    cv::Mat1f guide(8, 40, 0.0f), p(8, 40, 0.0f);
    guide.colRange(20, 40).setTo(1.0f);
    for (int x = 0; x < 40; ++x) p.col(x).setTo(std::clamp((x - 12) / 16.0f, 0.0f, 1.0f));
    const cv::Mat1f q = guidedFilter(guide, p, 4, 1e-4f);
    EXPECT_LT(q(4, 18), 0.35f);
    EXPECT_GT(q(4, 21), 0.65f);
    EXPECT_LT(q(4, 18), p(4, 18));
    EXPECT_GT(q(4, 21), p(4, 21));
    // A flat confidence stays flat.
    const cv::Mat1f flat = guidedFilter(guide, cv::Mat1f(8, 40, 0.7f), 4, 1e-4f);
    double lo, hi;
    cv::minMaxLoc(flat, &lo, &hi);
    EXPECT_NEAR(lo, 0.7, 1e-4);
    EXPECT_NEAR(hi, 0.7, 1e-4);
}

TEST(PersonSegmenter, PixelBufferIsOneComponentEightBitRowsFromTheTop) {
    cv::Mat1b mask(3, 5, uchar(0));
    mask(0, 4) = 200;
    mask(2, 0) = 128;
    const gfx::PixelBuffer b = toPixelBuffer(mask);
    EXPECT_EQ(b.pixelFormat(), uint32_t(gfx::PixelFormat::oneComponent8));
    EXPECT_EQ(b.width(), 5);
    EXPECT_EQ(b.height(), 3);
    const auto* bytes = static_cast<const uint8_t*>(b.baseAddress());
    EXPECT_EQ(bytes[4], 200);
    EXPECT_EQ(bytes[2 * b.bytesPerRow()], 128);
}

}  // namespace
}  // namespace qv::vision
