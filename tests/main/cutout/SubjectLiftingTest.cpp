#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "main/cutout/SubjectLifter.h"

namespace qv {
namespace {

// A label mask painted with rectangles.
struct LabelMask {
    int64_t width, height;
    std::vector<uint8_t> bytes;

    LabelMask(int64_t w, int64_t h) : width(w), height(h), bytes(w * h, 0) {}

    LabelMask& fill(uint8_t label, int64_t x, int64_t y, int64_t w, int64_t h) {
        for (int64_t row = y; row < y + h; ++row) {
            for (int64_t column = x; column < x + w; ++column) bytes[row * width + column] = label;
        }
        return *this;
    }

    Skippable<std::set<int>> choose(std::optional<geo::Point> point, bool strict) const {
        return SubjectLifter::choose(bytes, width, height, point, strict);
    }
};

TEST(Choose, RefusesUnusableMasks) {
    std::vector<uint8_t> bytes(9, 1);
    EXPECT_EQ(SubjectLifter::choose(bytes, 2, 4, std::nullopt, false).reason(),
              SkipReason::unavailable);
    EXPECT_EQ(SubjectLifter::choose(bytes, 3, 4, std::nullopt, false).reason(),
              SkipReason::unavailable);
    EXPECT_EQ(LabelMask(10, 10).choose(std::nullopt, true).reason(), SkipReason::noSubject);
}

TEST(Choose, PointPicksTheNearestInstanceWithinFourPercent) {
    // Diagonal of 100 x 100 is 141.4: 4 % is 5.66 pixels.
    LabelMask mask(100, 100);
    mask.fill(1, 10, 10, 60, 60).fill(2, 80, 80, 2, 2);
    // 3 % of the diagonal (4.2 px) from the small instance selects it alone.
    auto near = mask.choose(geo::Point{(82 + 3.0) / 100, 81.0 / 100}, false);
    ASSERT_TRUE(near);
    EXPECT_EQ(*near, std::set<int>{2});
    // More than 4 % from every instance, though inside the photo.
    EXPECT_EQ(mask.choose(geo::Point{0.9, 0.9}, false).reason(), SkipReason::noSubject);
    EXPECT_EQ(mask.choose(geo::Point{std::nan(""), 0.5}, false).reason(), SkipReason::noSubject);
    EXPECT_EQ(mask.choose(geo::Point{-0.2, 0.5}, false).reason(), SkipReason::noSubject);
}

TEST(Choose, SmallBestInstanceIsTooSmall) {
    // Several instances of 0.9 % each: together larger than 1 %, alone not.
    LabelMask mask(100, 100);
    mask.fill(1, 10, 10, 3, 3).fill(2, 40, 40, 3, 3).fill(3, 70, 70, 3, 3);
    EXPECT_EQ(mask.choose(std::nullopt, false).reason(), SkipReason::size);
}

TEST(Choose, StrictRefusesACutOffSubject) {
    // Touches the left edge along 20 % of its height.
    LabelMask leftEdge(100, 100);
    leftEdge.fill(1, 1, 20, 29, 50).fill(1, 0, 40, 1, 10);  // 10 of 50 rows on the edge
    EXPECT_EQ(leftEdge.choose(std::nullopt, true).reason(), SkipReason::cutOff);
    EXPECT_TRUE(leftEdge.choose(std::nullopt, false));  // not strict: accepted
    EXPECT_TRUE(leftEdge.choose(geo::Point{0.1, 0.4}, true));

    // Touches only the bottom edge along half its width.
    LabelMask bottom(100, 100);
    bottom.fill(1, 30, 50, 40, 49).fill(1, 40, 99, 20, 1);
    EXPECT_TRUE(bottom.choose(std::nullopt, true));
}

TEST(Choose, StrictFallsBackToAnAcceptableInstance) {
    LabelMask mask(100, 100);
    mask.fill(1, 20, 0, 40, 30);   // runs along the top edge
    mask.fill(2, 55, 55, 25, 25);  // inside, scores more than half of the first
    auto chosen = mask.choose(std::nullopt, true);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, std::set<int>{2});
}

TEST(Choose, InstanceTouchingThreeEdgesIsCutOff) {
    SubjectLifter::Instance instance;
    instance.minX = 0, instance.maxX = 99, instance.minY = 0, instance.maxY = 99;
    instance.left = instance.right = instance.top = 1;
    EXPECT_TRUE(instance.isCutOff());
    instance.top = 0;
    EXPECT_FALSE(instance.isCutOff());
}

TEST(Choose, MergesOnlyDirectNeighboursWithinTwoPixels) {
    struct Case {
        int64_t gap;
        std::set<int> expected;
    } cases[] = {{2, {1, 2}}, {3, {1}}};
    for (const auto& c : cases) {
        LabelMask mask(100, 100);
        mask.fill(1, 30, 30, 40, 40);
        // Nearest pixels `gap` apart: columns 69 and 69 + gap.
        mask.fill(2, 69 + c.gap, 40, 5, 5);
        // Reached only through label 2.
        mask.fill(3, 69 + c.gap + 6, 40, 5, 5);
        auto chosen = mask.choose(std::nullopt, false);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(*chosen, c.expected) << "gap " << c.gap;
    }
}

TEST(Choose, EqualScoresPreferTheSmallerLabel) {
    LabelMask mask(100, 100);
    mask.fill(7, 10, 40, 20, 20).fill(3, 70, 40, 20, 20);  // mirror images: equal scores
    auto chosen = mask.choose(std::nullopt, false);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, std::set<int>{3});
}

}  // namespace
}  // namespace qv
