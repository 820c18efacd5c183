/*
 * Paints rectangles into small float maps and checks how they become instance labels and object
 * boxes. Maps are filled in pixels while detections are given as fractions of the frame with a
 * top-left origin, so on the default 100 x 80 map a box at (0.10, 0.25) starts at pixel (10, 20).
 * The splitting tests pass both to splitInstances and read the label image back; the last two
 * check the bottom-left boxes made from a map alone and from detections alone.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/vision/Instances.h"
#include "platform/vision/Saliency.h"

namespace qv::vision {
namespace {

cv::Mat1f blank(int w = 100, int h = 80) {
    return cv::Mat1f(h, w, 0.0f);
}

void fill(cv::Mat1f& m, cv::Rect r, float v = 0.9f) {
    m(r).setTo(v);
}

Detection box(float x, float y, float w, float h, float score = 0.5f, int cls = 0) {
    return {cls, score, cv::Rect2f(x, y, w, h)};
}

// Background 0 is collected too, so a one-element result means that the whole rectangle carries a
// single value.
std::set<int> labelsIn(const cv::Mat1b& m, cv::Rect r) {
    std::set<int> out;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) out.insert(m(y, x));
    return out;
}

TEST(Instances, SeparateComponentsAreSeparateInstancesLargestFirst) {
    cv::Mat1f c = blank();
    fill(c, {5, 5, 10, 10});    // 100 px
    fill(c, {40, 20, 30, 30});  // 900 px
    // Matrix access is (row, column), so this pixel is at x = 90, y = 70. It must end up as
    // background, not as a third instance.
    c(70, 90) = 0.9f;           // a speck
    const cv::Mat1b l = splitInstances(c, {});
    EXPECT_EQ(labelsIn(l, {40, 20, 30, 30}), std::set<int>{1});
    EXPECT_EQ(labelsIn(l, {5, 5, 10, 10}), std::set<int>{2});
    EXPECT_EQ(l(70, 90), 0);
    EXPECT_EQ(l(0, 0), 0);
}

TEST(Instances, TwoDetectedObjectsSplitOneComponent) {
    // Two touching squares form one blob; the detector sees each.
    cv::Mat1f c = blank();
    fill(c, {10, 20, 40, 40});
    fill(c, {50, 20, 40, 40});
    // The boxes match the painted squares exactly: 0.10 * 100 = 10, 0.25 * 80 = 20, and 40 pixels
    // each way.
    const cv::Mat1b l =
        splitInstances(c, {box(0.10f, 0.25f, 0.40f, 0.50f), box(0.50f, 0.25f, 0.40f, 0.50f, 0.4f)});
    // The samples stop at x = 41 and resume at x = 58, leaving the pixels around the seam at x =
    // 50 free to go to either side.
    const auto left = labelsIn(l, {12, 22, 30, 36}), right = labelsIn(l, {58, 22, 30, 36});
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_NE(*left.begin(), *right.begin());
    EXPECT_NE(*left.begin(), 0);
}

TEST(Instances, BoxesThatDoNotNameSeparateObjectsSplitNothing) {
    cv::Mat1f c = blank();
    fill(c, {10, 20, 80, 40});
    // In pixels, the table spans x 5 to 95 and y 16 to 64, around the whole blob. The twin boxes
    // are shifted by only 2 of 40 pixels. The last box covers 50 x 24 = 1200 pixels, of which just
    // 40 x 4 = 160 are foreground.
    struct Case {
        const char* what;
        std::vector<Detection> boxes;
    } cases[] = {
        {"one box", {box(0.1f, 0.25f, 0.4f, 0.5f)}},
        {"a table under everything", {box(0.05f, 0.2f, 0.9f, 0.6f), box(0.1f, 0.25f, 0.4f, 0.5f)}},
        {"two boxes on one object", {box(0.1f, 0.25f, 0.4f, 0.5f), box(0.12f, 0.25f, 0.4f, 0.5f)}},
        {"a box mostly on background", {box(0.1f, 0.25f, 0.4f, 0.5f), box(0.5f, 0.0f, 0.5f, 0.3f)}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(labelsIn(splitInstances(c, k.boxes), {10, 20, 80, 40}), std::set<int>{1})
            << k.what;
}

TEST(Instances, ComponentsAndAttentionBoxesUseABottomLeftOrigin) {
    cv::Mat1f c = blank(100, 50);
    fill(c, {10, 0, 20, 10}, 0.8f);  // top-left corner of the frame
    const auto objects = attentionObjects(c);
    ASSERT_EQ(objects.size(), 1u);
    // The rectangle touches the top edge, so its maxY is 1 after the flip, and 10 of 50 rows give
    // height 0.2.
    EXPECT_NEAR(objects[0].boundingBox.minX(), 0.1, 1e-6);
    EXPECT_NEAR(objects[0].boundingBox.maxY(), 1.0, 1e-6);
    EXPECT_NEAR(objects[0].boundingBox.height(), 0.2, 1e-6);
    EXPECT_FLOAT_EQ(objects[0].confidence, 0.8f);
    EXPECT_TRUE(attentionObjects(blank()).empty());
}

TEST(Instances, ObjectnessMergesOverlapsAcrossClasses) {
    const auto objects = objectnessObjects({box(0.0f, 0.0f, 0.5f, 0.5f, 0.4f, 1),
                                            box(0.0f, 0.0f, 0.5f, 0.45f, 0.6f, 2),
                                            box(0.6f, 0.6f, 0.2f, 0.2f, 0.3f, 1)});
    // The first two boxes overlap by 0.45 / 0.5 = 0.9 and merge despite their different classes,
    // keeping the better score, 0.6.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_FLOAT_EQ(objects[0].confidence, 0.6f);
    // The third box ends at 0.6 + 0.2 = 0.8 from the top, which is 0.2 from the bottom.
    EXPECT_NEAR(objects[1].boundingBox.minY(), 1.0 - 0.8, 1e-6);
}

}  // namespace
}  // namespace qv::vision
