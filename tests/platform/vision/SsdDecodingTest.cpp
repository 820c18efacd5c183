/*
 * Checks the arithmetic around a single-shot detector on small hand-made inputs, without running a
 * network. In use the steps form a chain: letterbox fits a region into a square input, ssdAnchors
 * lists the anchor centres, decodeSsd turns raw outputs and those anchors into scored boxes, and
 * weightedSuppression merges the overlapping ones. Decoded positions are fractions of the square
 * input, and the Letterbox that made the input maps them back to image pixels.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "platform/vision/Error.h"
#include "platform/vision/SsdDecoding.h"

namespace qv::vision {
namespace {

TEST(SsdAnchors, LayersOfOneStrideShareTheirCells) {
    constexpr std::array<int, 4> palm{8, 16, 16, 16};
    const std::vector<Anchor> a = ssdAnchors(192, palm, 2);
    // Stride 8 gives 192 / 8 = 24 cells a side with 2 anchors each, 1152 in all. The three layers
    // of stride 16 share one 12 x 12 map with 3 * 2 = 6 anchors a cell, 864 more.
    ASSERT_EQ(a.size(), 24u * 24 * 2 + 12u * 12 * 6);
    EXPECT_FLOAT_EQ(a[0].x, 0.5f / 24);
    EXPECT_FLOAT_EQ(a[1].x, 0.5f / 24);  // two anchors in the first cell
    EXPECT_FLOAT_EQ(a[2].x, 1.5f / 24);
    // The 12 x 12 map: six anchors a cell, row-major.
    const size_t first = 24 * 24 * 2;
    EXPECT_FLOAT_EQ(a[first + 5].x, 0.5f / 12);
    EXPECT_FLOAT_EQ(a[first + 6].x, 1.5f / 12);
    // A row of this map is 12 cells of 6 anchors, so 72 anchors on is the first one of the second
    // row.
    EXPECT_FLOAT_EQ(a[first + 12 * 6].y, 1.5f / 12);

    constexpr std::array<int, 1> face{4};
    EXPECT_EQ(ssdAnchors(192, face, 1).size(), 48u * 48);
}

struct Outputs {
    cv::Mat regressors, logits;
};

// n anchors of `values` regressors each, all scoring logit -10 but the set ones.
Outputs outputs(int n, int values) {
    int rs[] = {1, n, values}, ls[] = {1, n, 1};
    Outputs o{cv::Mat(3, rs, CV_32F, cv::Scalar(0)), cv::Mat(3, ls, CV_32F, cv::Scalar(-10))};
    return o;
}

TEST(DecodeSsd, BoxesAndKeypointsAreOffsetsFromTheirAnchor) {
    const std::vector<Anchor> anchors{{0.25f, 0.25f}, {0.75f, 0.5f}, {0.5f, 0.5f}};
    Outputs o = outputs(3, 6);
    float* r = o.regressors.ptr<float>();
    float* l = o.logits.ptr<float>();
    // Anchor 1 scores sigmoid(2), about 0.88, and passes the threshold of 0.5. Anchor 0 stays at
    // logit -10 and falls below it.
    l[1] = 2.0f;
    // The order is centre x and y, width, height, then the keypoint. From the anchor (0.75, 0.5)
    // the centre is 0.75 + 10 / 100 = 0.85 and 0.5 - 20 / 100 = 0.3, and the keypoint is (0.79,
    // 0.58). The box's corner is the centre less half its size.
    const float row[6] = {10, -20, 40, 20, 4, 8};  // in input pixels of a 100 px input
    // With six values an anchor, the row of anchor 1 starts at 6 and that of anchor 2 at 12.
    std::copy(row, row + 6, r + 6);
    l[2] = 1.0f;
    r[12] = NAN;  // not finite: dropped whatever its score

    const auto found = decodeSsd(o.regressors, o.logits, anchors, 1, 100, 0.5f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].score, 1 / (1 + std::exp(-2.0f)), 1e-6);
    EXPECT_NEAR(found[0].box.x, 0.85f - 0.2f, 1e-6);
    EXPECT_NEAR(found[0].box.y, 0.3f - 0.1f, 1e-6);
    EXPECT_NEAR(found[0].box.width, 0.4f, 1e-6);
    EXPECT_NEAR(found[0].box.height, 0.2f, 1e-6);
    ASSERT_EQ(found[0].keypoints.size(), 1u);
    EXPECT_NEAR(found[0].keypoints[0].x, 0.79f, 1e-6);
    EXPECT_NEAR(found[0].keypoints[0].y, 0.58f, 1e-6);

    // Outputs of another model's shape fail rather than read out of bounds.
    EXPECT_THROW(decodeSsd(o.regressors, o.logits, anchors, 2, 100, 0.5f), Error);
    // Four anchors against outputs for three.
    const std::vector<Anchor> more(4);
    EXPECT_THROW(decodeSsd(o.regressors, o.logits, more, 1, 100, 0.5f), Error);
}

TEST(WeightedSuppression, MergesAGroupIntoItsScoreWeightedMean) {
    std::vector<SsdDetection> d{
        {0.6f, {0.12f, 0.1f, 0.2f, 0.2f}, {{0.4f, 0.4f}}},
        {0.9f, {0.1f, 0.1f, 0.2f, 0.2f}, {{0.1f, 0.1f}}},
        {0.7f, {0.6f, 0.6f, 0.2f, 0.2f}, {{0.7f, 0.7f}}},
    };
    // The first two boxes are 0.02 apart and overlap by 0.18 / 0.22, about 0.82, so they form one
    // group. The third touches neither. The input isn't sorted by score, but the best group must
    // come first.
    const auto kept = weightedSuppression(d, 0.3f);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_FLOAT_EQ(kept[0].score, 0.9f);  // the group keeps its best score
    // The weights are the scores: (0.09 + 0.072) / 1.5 = 0.108. The keypoint is averaged the same
    // way, to 0.22.
    EXPECT_NEAR(kept[0].box.x, (0.9 * 0.1 + 0.6 * 0.12) / 1.5, 1e-6);
    EXPECT_NEAR(kept[0].keypoints[0].x, (0.9 * 0.1 + 0.6 * 0.4) / 1.5, 1e-6);
    EXPECT_FLOAT_EQ(kept[1].score, 0.7f);
    EXPECT_FLOAT_EQ(kept[1].box.x, 0.6f);
}

TEST(Letterbox, FitsTheRegionCentredAndMapsBack) {
    cv::Mat3b rgb(120, 300, cv::Vec3b(200, 100, 50));
    // The longer side decides the scale, 100 / 200 = 0.5. The region becomes 100 x 50, which
    // leaves 25 rows above and 25 below.
    const Letterbox box = letterbox(rgb, cv::Rect(100, 20, 200, 100), 100);
    EXPECT_FLOAT_EQ(box.scale, 0.5f);
    EXPECT_FLOAT_EQ(box.padX, 0);
    EXPECT_FLOAT_EQ(box.padY, 25);
    EXPECT_EQ(box.input(10, 50), cv::Vec3b(0, 0, 0));  // the band above is black
    EXPECT_EQ(box.input(50, 50), cv::Vec3b(200, 100, 50));
    // The middle of the input is pixel (50, 50). Taking off the padding gives (50, 25), dividing
    // by the scale (100, 50), and adding the region's corner (200, 70).
    const cv::Point2f centre = box.toImage(cv::Point2f(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(centre.x, 200);
    EXPECT_FLOAT_EQ(centre.y, 70);
    const cv::Rect2f whole = box.toImage(cv::Rect2f(0, 0.25f, 1, 0.5f));
    EXPECT_FLOAT_EQ(whole.x, 100);
    EXPECT_FLOAT_EQ(whole.y, 20);
    EXPECT_FLOAT_EQ(whole.width, 200);
    EXPECT_FLOAT_EQ(whole.height, 100);

    // This region would end at column 400 of a 300 pixel wide image. The next one has no width.
    EXPECT_THROW(letterbox(rgb, cv::Rect(200, 0, 200, 100), 100), Error);
    EXPECT_THROW(letterbox(rgb, cv::Rect(0, 0, 0, 10), 100), Error);
}

}  // namespace
}  // namespace qv::vision
