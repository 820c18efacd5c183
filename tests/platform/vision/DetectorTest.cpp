/*
 * Checks how raw CenterNet output becomes detections, and how a transparent cut-out is shown to a
 * detector and its boxes mapped back. The decoding tests plant single peaks in otherwise empty
 * score and size maps, so each expected box can be worked out by hand. The cut-out tests look at
 * pixels and placement on the grey square, then take boxes from the square's units to the
 * cut-out's own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/vision/Detector.h"
#include "platform/vision/Error.h"
#include "platform/vision/Frame.h"

namespace qv::vision {
namespace {

// CenterNet heads for an 8 x 8 grid on a 32-pixel input (stride 4).
struct Heads {
    // Laid out as batch, channel, row, column: one heat channel per class, and four channels in
    // `wh` for the distances from the centre to the left, top, right and bottom edges.
    cv::Mat heat, wh;
    explicit Heads(int classes = 3) {
        const int hs[] = {1, classes, 8, 8}, ws[] = {1, 4, 8, 8};
        // Zero heat lies below the threshold, so only planted peaks can be found.
        heat = cv::Mat(4, hs, CV_32F, cv::Scalar(0));
        wh = cv::Mat(4, ws, CV_32F, cv::Scalar(0));
    }
    // Distances are in input pixels. Channels are stored one after another, so class 1, row 2,
    // column 3 is element (1 * 8 + 2) * 8 + 3 = 83.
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
    // The centre is at pixel 28, so the far edges reach 36 and are cut back to 32, which is 1.0 in
    // unit terms.
    EXPECT_FLOAT_EQ(d[1].box.x + d[1].box.width, 1.0f);
    EXPECT_FLOAT_EQ(d[1].box.y + d[1].box.height, 1.0f);
}

TEST(CenterNetDecode, OverlapsMergeWithinAClassOnly) {
    Heads h;
    // Columns 3 and 5 are not neighbours, so both pass the local maximum test and only the overlap
    // step can remove the weaker. Their 32-pixel boxes lie 8 pixels apart, giving 24 / 40 = 0.6
    // before clipping.
    h.peak(0, 3, 3, 0.5f, 16, 16, 16, 16);
    h.peak(0, 3, 5, 0.4f, 16, 16, 16, 16);   // same class, IoU 0.6: dropped
    h.peak(1, 3, 4, 0.45f, 16, 16, 16, 16);  // other class, same place: kept
    const auto d = decodeCenterNet(h.heat, h.wh, 32);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].cocoClass, 0);
    EXPECT_EQ(d[1].cocoClass, 1);
    // With the class check turned off, the two remaining boxes compete. Clipped to the input they
    // overlap by 28 / 32, above 0.5, so one is left.
    EXPECT_EQ(suppressOverlaps(d, 0.5f, false).size(), 1u);
}

TEST(CenterNetDecode, DegenerateAndNonFiniteBoxesAreSkipped) {
    Heads h;
    // Three separate reasons to skip a peak: a box without area, a distance that is not a number,
    // and a score that is not a number.
    h.peak(0, 2, 2, 0.9f, 0, 0, 0, 0);
    h.peak(1, 5, 5, 0.9f, NAN, 2, 2, 2);
    h.peak(2, 1, 6, NAN, 2, 2, 2, 2);
    EXPECT_TRUE(decodeCenterNet(h.heat, h.wh, 32).empty());
}

TEST(CenterNetDecode, RejectsUnexpectedShapes) {
    Heads h;
    const int bad[] = {1, 3, 8, 8};
    cv::Mat wh3(4, bad, CV_32F, cv::Scalar(0));
    // The size map must have four channels, and the heat map must be four-dimensional; a plain 8 x
    // 8 matrix is refused as well.
    EXPECT_THROW(decodeCenterNet(h.heat, wh3, 32), Error);
    EXPECT_THROW(decodeCenterNet(cv::Mat(8, 8, CV_32F), h.wh, 32), Error);
}

// A 200 x 100 cut-out, red where opaque, its right quarter transparent, as
// makeFrame flattens it onto white.
Frame cutoutFrame() {
    Frame f;
    f.width = 200, f.height = 100;
    f.alpha = cv::Mat1b(100, 200, uint8_t(255));
    // Rect takes x, y, width, height, while the Mat constructors take rows before columns.
    f.alpha(cv::Rect(150, 0, 50, 100)).setTo(0);
    f.rgb = cv::Mat3b(100, 200, cv::Vec3b(200, 20, 20));
    f.rgb(cv::Rect(150, 0, 50, 100)).setTo(cv::Vec3b(255, 255, 255));
    f.hasTransparency = true;
    return f;
}

TEST(CutoutPresentation, CentredAtItsSpanOnGreyWithTheAspectKept) {
    const Presentation p = presentCutout(cutoutFrame(), 100);
    ASSERT_EQ(p.square.size(), cv::Size(100, 100));
    // The longer side takes 70 of the 100 pixels, so the scale is 0.35 and the height 35. The
    // margins are 30 / 2 = 15 and 65 / 2 = 32.5, with the latter placed at 32.
    EXPECT_EQ(p.placed, cv::Rect2d(15, 32, 70, 35));
    // Takes x before y for the checks below, since OpenCV indexes by row first.
    const auto at = [&](int x, int y) { return p.square(y, x); };
    EXPECT_EQ(at(2, 50), cv::Vec3b::all(kCutoutGround));   // the margin
    EXPECT_EQ(at(50, 10), cv::Vec3b::all(kCutoutGround));  // above the cut-out
    EXPECT_EQ(at(30, 50), cv::Vec3b(200, 20, 20));         // opaque: its own colour
    // The opaque part ends at 15 + 0.75 * 70 = 67.5, so x = 30 falls on the red and x = 80 on the
    // transparent quarter.
    EXPECT_EQ(at(80, 50), cv::Vec3b::all(kCutoutGround));  // transparent: the grey, not white
}

TEST(CutoutPresentation, BoxesComeBackInTheCutoutsOwnUnits) {
    Presentation p;
    // The pixels are left unset, as the expected boxes follow from the geometry alone.
    p.square = cv::Mat3b(100, 100);
    p.placed = cv::Rect2d(20, 30, 60, 40);
    struct Case {
        // In units of the whole square. In the second row x is 50 pixels, so (50 - 20) / 60 = 0.5,
        // and the width is 15 / 60 = 0.25.
        cv::Rect2f square;
        // In units of the placed cut-out; empty where the detection must be dropped.
        std::optional<cv::Rect2f> cutout;
    } cases[] = {
        {{0.2f, 0.3f, 0.6f, 0.4f}, cv::Rect2f(0, 0, 1, 1)},
        {{0.5f, 0.5f, 0.15f, 0.1f}, cv::Rect2f(0.5f, 0.5f, 0.25f, 0.25f)},
        {{0.0f, 0.0f, 0.5f, 0.5f}, cv::Rect2f(0, 0, 0.5f, 0.5f)},  // clipped at the grey
        {{0.0f, 0.0f, 0.1f, 0.2f}, std::nullopt},                  // wholly on the grey
    };
    for (const Case& c : cases) {
        const auto kept = inCutout({{41, 0.5f, c.square}}, p);
        ASSERT_EQ(kept.size(), c.cutout ? 1u : 0u) << c.square;
        if (!c.cutout) continue;
        EXPECT_NEAR(kept[0].box.x, c.cutout->x, 1e-5) << c.square;
        EXPECT_NEAR(kept[0].box.y, c.cutout->y, 1e-5) << c.square;
        EXPECT_NEAR(kept[0].box.width, c.cutout->width, 1e-5) << c.square;
        EXPECT_NEAR(kept[0].box.height, c.cutout->height, 1e-5) << c.square;
        EXPECT_EQ(kept[0].cocoClass, 41);
    }
}

}  // namespace
}  // namespace qv::vision
