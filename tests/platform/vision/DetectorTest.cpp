#include <gtest/gtest.h>

#include <cmath>

#include "platform/vision/Detector.h"
#include "platform/vision/Error.h"

namespace qv::vision {
namespace {

// CenterNet heads for an 8 x 8 grid on a 32-pixel input (stride 4).
struct Heads {
    cv::Mat heat, wh;
    explicit Heads(int classes = 3) {
        const int hs[] = {1, classes, 8, 8}, ws[] = {1, 4, 8, 8};
        heat = cv::Mat(4, hs, CV_32F, cv::Scalar(0));
        wh = cv::Mat(4, ws, CV_32F, cv::Scalar(0));
    }
    void peak(int c, int row, int col, float score, float l, float t, float r, float b) {
        heat.ptr<float>()[(c * 8 + row) * 8 + col] = score;
        float* w = wh.ptr<float>();
        const float d[4] = {l, t, r, b};
        for (int k = 0; k < 4; ++k) w[(k * 8 + row) * 8 + col] = d[k];
    }
};

TEST(CenterNetDecode, PeaksBecomeUnitBoxes) {
    Heads h;
    h.peak(1, 2, 3, 0.6f, 4, 4, 8, 12);  // centre (12, 8): box x 8...20, y 4...20
    const auto d = decodeCenterNet(h.heat, h.wh, 32);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].cocoClass, 1);
    EXPECT_FLOAT_EQ(d[0].score, 0.6f);
    EXPECT_FLOAT_EQ(d[0].box.x, 8.0f / 32);
    EXPECT_FLOAT_EQ(d[0].box.y, 4.0f / 32);
    EXPECT_FLOAT_EQ(d[0].box.width, 12.0f / 32);
    EXPECT_FLOAT_EQ(d[0].box.height, 16.0f / 32);
}

TEST(CenterNetDecode, OnlyLocalMaximaAboveTheThresholdCount) {
    Heads h;
    h.peak(0, 4, 4, 0.8f, 2, 2, 2, 2);
    h.peak(0, 4, 5, 0.7f, 20, 20, 20, 20);  // next to a stronger cell: no peak
    h.peak(0, 0, 0, 0.29f, 2, 2, 2, 2);     // below 0.3
    h.peak(2, 7, 7, 0.3f, 2, 2, 8, 8);      // exactly at the threshold; box clipped
    const auto d = decodeCenterNet(h.heat, h.wh, 32);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_FLOAT_EQ(d[0].score, 0.8f);
    EXPECT_EQ(d[1].cocoClass, 2);
    EXPECT_FLOAT_EQ(d[1].box.x + d[1].box.width, 1.0f);
    EXPECT_FLOAT_EQ(d[1].box.y + d[1].box.height, 1.0f);
}

TEST(CenterNetDecode, OverlapsMergeWithinAClassOnly) {
    Heads h;
    h.peak(0, 3, 3, 0.5f, 16, 16, 16, 16);
    h.peak(0, 3, 5, 0.4f, 16, 16, 16, 16);   // same class, IoU 0.6: dropped
    h.peak(1, 3, 4, 0.45f, 16, 16, 16, 16);  // other class, same place: kept
    const auto d = decodeCenterNet(h.heat, h.wh, 32);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].cocoClass, 0);
    EXPECT_EQ(d[1].cocoClass, 1);
    EXPECT_EQ(suppressOverlaps(d, 0.5f, false).size(), 1u);
}

TEST(CenterNetDecode, DegenerateAndNonFiniteBoxesAreSkipped) {
    Heads h;
    h.peak(0, 2, 2, 0.9f, 0, 0, 0, 0);
    h.peak(1, 5, 5, 0.9f, NAN, 2, 2, 2);
    h.peak(2, 1, 6, NAN, 2, 2, 2, 2);
    EXPECT_TRUE(decodeCenterNet(h.heat, h.wh, 32).empty());
}

TEST(CenterNetDecode, RejectsUnexpectedShapes) {
    Heads h;
    const int bad[] = {1, 3, 8, 8};
    cv::Mat wh3(4, bad, CV_32F, cv::Scalar(0));
    EXPECT_THROW(decodeCenterNet(h.heat, wh3, 32), Error);
    EXPECT_THROW(decodeCenterNet(cv::Mat(8, 8, CV_32F), h.wh, 32), Error);
}

}  // namespace
}  // namespace qv::vision
