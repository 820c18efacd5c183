/*
 * Checks the second detector from its anchor grid to the labels it gives an image. The anchor test
 * pins the order and size of the reference boxes, since each output row is decoded against the
 * anchor of the same index. The decoding tests build small output tensors with chosen logits and
 * offsets, then check boxes, scores and suppression. The label tests pass finished detections to
 * the classifier and check which words appear, with what confidence, and which must not.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "platform/vision/Error.h"
#include "platform/vision/EverydayDetector.h"
#include "platform/vision/Labels.h"

namespace qv::vision {
namespace {

TEST(EverydayAnchors, AreTheSsdMobileNetBoxesOfA300PixelInput) {
    const auto a = everydayAnchors();
    // Three boxes for each cell of the 19 x 19 map make 1083. Six for each cell of the 10, 5, 3, 2
    // and 1 wide maps add 6 * 139 = 834.
    ASSERT_EQ(a.size(), 1917u);
    const float root2 = std::sqrt(2.0f);
    struct Case {
        const char* name;
        // Anchors run by layer, row, column and then shape. Index 3 is therefore the second cell
        // of the first row, and 19 * 3 = 57 starts the second row. The last cell's six boxes start
        // at 1917 - 6 = 1911.
        size_t index;
        // Here x and y are the centre of the box, so the first cell gives 0.5 / 19.
        AnchorBox box;
    } cases[] = {
        // The lowest layer: three boxes a cell of the 19 x 19 map.
        {"lowest layer's small square", 0, {0.5f / 19, 0.5f / 19, 0.1f, 0.1f}},
        {"lowest layer, wide", 1, {0.5f / 19, 0.5f / 19, 0.2f * root2, 0.2f / root2}},
        {"lowest layer, tall", 2, {0.5f / 19, 0.5f / 19, 0.2f / root2, 0.2f * root2}},
        {"next cell of its row", 3, {1.5f / 19, 0.5f / 19, 0.1f, 0.1f}},
        {"second row", 19 * 3, {0.5f / 19, 1.5f / 19, 0.1f, 0.1f}},
        // The 10 x 10 map: scale 0.35, six boxes a cell, the last between 0.35 and 0.5.
        {"second layer's square", 1083, {0.05f, 0.05f, 0.35f, 0.35f}},
        {"second layer, 3:1",
         1083 + 3,
         {0.05f, 0.05f, 0.35f * std::sqrt(3.0f), 0.35f / std::sqrt(3.0f)}},
        {"second layer, between scales",
         1083 + 5,
         {0.05f, 0.05f, std::sqrt(0.35f * 0.5f), std::sqrt(0.35f * 0.5f)}},
        // The single cell: 0.95, its in-between box up to the whole input.
        {"last layer's square", 1911, {0.5f, 0.5f, 0.95f, 0.95f}},
        {"last box", 1916, {0.5f, 0.5f, std::sqrt(0.95f), std::sqrt(0.95f)}},
    };
    for (const Case& c : cases) {
        const AnchorBox& got = a[c.index];
        EXPECT_NEAR(got.x, c.box.x, 1e-5) << c.name;
        EXPECT_NEAR(got.y, c.box.y, 1e-5) << c.name;
        EXPECT_NEAR(got.width, c.box.width, 1e-4) << c.name;
        EXPECT_NEAR(got.height, c.box.height, 1e-4) << c.name;
    }
}

struct Outputs {
    // Both have one row per anchor: four box numbers in one, a logit per class in the other.
    cv::Mat boxes, logits;
};

// n anchors, every class at logit -10 and every encoding zero.
Outputs outputs(int n, int classes = 24) {
    // A logit of -10 is a score of about 0.00005, far below the thresholds used here, so only
    // classes raised by set() can be found. A zero encoding stands for the anchor itself.
    int bs[] = {1, n, 4}, ls[] = {1, n, classes};
    return {cv::Mat(3, bs, CV_32F, cv::Scalar(0)), cv::Mat(3, ls, CV_32F, cv::Scalar(-10))};
}

void set(Outputs& o, int anchor, int cls, float logit, std::array<float, 4> yxhw = {}) {
    // Recovers the class count from the sizes: for 5 anchors, 120 / 20 * 4 = 24. The division
    // comes first, so the result is exact only when the class count is a multiple of 4.
    const int classes = int(o.logits.total() / o.boxes.total() * 4);
    o.logits.ptr<float>()[anchor * classes + cls] = logit;
    // Each call rewrites the anchor's encoding. A later call for the same anchor without offsets
    // therefore sets it back to zero.
    std::copy(yxhw.begin(), yxhw.end(), o.boxes.ptr<float>() + anchor * 4);
}

TEST(DecodeEverydaySsd, BoxesAreScaledOffsetsFromTheirAnchor) {
    const std::vector<AnchorBox> anchors{{0.5f, 0.4f, 0.2f, 0.1f}};
    struct Case {
        const char* name;
        // In the model's order: y, x, height, width. A y of 5 means 5 / 10 of the anchor's height
        // 0.1, moving the box down by 0.05. A height of 5 * log 2 is divided by 5 and raised to e,
        // which doubles it.
        std::array<float, 4> yxhw;
        // Given by its top left corner, unlike the anchor, which is given by its centre. In the
        // last case the centre moves to 0.5 - 2.2 * 0.2 = 0.06, so the box spans -0.04 to 0.16 and
        // keeps a width of 0.16.
        cv::Rect2f box;
    } cases[] = {
        {"no offset: the anchor", {0, 0, 0, 0}, {0.4f, 0.35f, 0.2f, 0.1f}},
        // Centre offsets are tenths of the anchor's size: y first.
        {"down half the anchor's height", {5, 0, 0, 0}, {0.4f, 0.4f, 0.2f, 0.1f}},
        {"right half the anchor's width", {0, 5, 0, 0}, {0.5f, 0.35f, 0.2f, 0.1f}},
        // Sizes are logs in fifths: height before width.
        {"twice as tall", {0, 0, 5 * std::log(2.0f), 0}, {0.4f, 0.3f, 0.2f, 0.2f}},
        {"twice as wide", {0, 0, 0, 5 * std::log(2.0f)}, {0.3f, 0.35f, 0.4f, 0.1f}},
        // Clipped to the input.
        {"past the left edge", {0, -22, 0, 0}, {0.0f, 0.35f, 0.16f, 0.1f}},
    };
    for (const Case& c : cases) {
        Outputs o = outputs(1);
        set(o, 0, 12, 2.0f, c.yxhw);
        const auto found = decodeEverydaySsd(o.boxes, o.logits, anchors);
        ASSERT_EQ(found.size(), 1u) << c.name;
        EXPECT_EQ(found[0].everydayClass, 12) << c.name;
        // The score is the sigmoid of the class's own logit, about 0.88 for 2, with no share taken
        // by the other classes.
        EXPECT_NEAR(found[0].score, 1 / (1 + std::exp(-2.0f)), 1e-6) << c.name;
        EXPECT_NEAR(found[0].box.x, c.box.x, 1e-5) << c.name;
        EXPECT_NEAR(found[0].box.y, c.box.y, 1e-5) << c.name;
        EXPECT_NEAR(found[0].box.width, c.box.width, 1e-5) << c.name;
        EXPECT_NEAR(found[0].box.height, c.box.height, 1e-5) << c.name;
    }
}

TEST(DecodeEverydaySsd, EachAnchorGivesItsBestRealClassAndOverlapsOfOneClassKeepTheBest) {
    const AnchorBox centre{0.5f, 0.5f, 0.4f, 0.4f};
    // Four anchors lie on one spot so that their detections compete; the fifth is far enough away
    // to be judged alone.
    const std::vector<AnchorBox> anchors{centre, centre, centre, centre, {0.1f, 0.1f, 0.1f, 0.1f}};
    Outputs o = outputs(5);
    set(o, 0, 0, 9.0f);  // the background, however sure, is never found
    set(o, 0, 21, -2.0f);
    set(o, 1, 12, 1.0f);  // a mug, beaten on the same box by a better mug
    set(o, 1, 13, 0.5f);
    set(o, 2, 12, 3.0f);
    set(o, 3, 22, 0.0f);   // a camera on the same box: another class, kept
    set(o, 4, 19, -0.5f);  // under the 0.3 threshold: 0.38 passes, 0.27 not
    set(o, 4, 2, -1.0f);
    const auto found = decodeEverydaySsd(o.boxes, o.logits, anchors);
    // The survivors come in order of score: 0.95, 0.5 and 0.38. Anchor 0 offers class 21 at only
    // 0.12, below the threshold. Class 13 on anchor 1 would score 0.62, but an anchor reports just
    // its best class.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].everydayClass, 12);
    EXPECT_NEAR(found[0].score, 1 / (1 + std::exp(-3.0f)), 1e-6);
    EXPECT_EQ(found[1].everydayClass, 22);
    EXPECT_EQ(found[2].everydayClass, 19);

    o = outputs(5);
    set(o, 4, 2, -1.2f);
    EXPECT_TRUE(decodeEverydaySsd(o.boxes, o.logits, anchors).empty());
    // A logit of -1.2 is a score of about 0.23: under the default threshold of 0.3 but over the
    // 0.2 passed here.
    EXPECT_EQ(decodeEverydaySsd(o.boxes, o.logits, anchors, 0.2f).size(), 1u);
}

TEST(DecodeEverydaySsd, NonFiniteRowsAreDroppedAndWrongShapesThrow) {
    const std::vector<AnchorBox> anchors{{0.5f, 0.5f, 0.2f, 0.2f}, {0.2f, 0.2f, 0.2f, 0.2f}};
    Outputs o = outputs(2);
    set(o, 0, 12, 2.0f, {NAN, 0, 0, 0});
    set(o, 1, 12, 2.0f, {0, 0, INFINITY, 0});
    // Both scores are about 0.88, well over the threshold, so only the encodings, one with a NaN
    // and one with an infinite height, can cause the drop.
    EXPECT_TRUE(decodeEverydaySsd(o.boxes, o.logits, anchors).empty());

    const std::vector<AnchorBox> three(3, AnchorBox{0.5f, 0.5f, 0.2f, 0.2f});
    // Three anchors for two output rows cannot be matched by index.
    EXPECT_THROW(decodeEverydaySsd(o.boxes, o.logits, three), Error);
    // With a single class there is only the background at index 0 and nothing left to detect.
    Outputs oneClass = outputs(2, 1);
    EXPECT_THROW(decodeEverydaySsd(oneClass.boxes, oneClass.logits, anchors), Error);
}

float score(const std::vector<ClassificationObservation>& out, std::string_view label) {
    for (const auto& o : out)
        if (o.identifier == label) return o.confidence;
    // A missing label reads as 0, which lets the table below check for absence with the same call.
    return 0;
}

TEST(EverydayLabels, ClassesNameWhatTheyAreThroughTheSharedCalibration) {
    // Covers the middle half of the image at full height, large enough for an object to name the
    // whole image.
    const cv::Rect2f half(0.25f, 0.0f, 0.5f, 1.0f);
    const EverydayObject mug{12, 0.6f, half};
    const float sure = imageConfidence(mug);
    EXPECT_GT(sure, 0.5f);
    // The same box and score as a COCO cup: one fit for both detectors.
    EXPECT_FLOAT_EQ(sure, imageConfidence(Detection{41, 0.6f, half}));
    struct Case {
        const char* name;
        std::vector<EverydayObject> found;
        // Labels that must come out, and labels that must not. The absent ones include tempting
        // relatives, such as "coffee" for a cup.
        std::vector<std::string_view> present, absent;
    } cases[] = {
        {"a mug", {mug}, {"mug", "cup", "tableware"}, {"coffee", "container"}},
        {"a coffee cup is no mug", {{13, 0.6f, half}}, {"cup", "tableware"}, {"mug", "coffee"}},
        {"a camera", {{22, 0.6f, half}}, {"camera"}, {"optical_equipment"}},
        {"a box too small to name the image",
         {{12, 0.9f, {0.1f, 0.1f, 0.05f, 0.05f}}},
         {},
         {"mug", "cup"}},
        {"the background", {{0, 0.9f, half}}, {}, {"mug", "people"}},
        // Under 0.5 every everyday box on the labelled photos was wrong.
        {"an unsure camera", {{22, 0.45f, half}}, {}, {"camera"}},
        // A dog box also fires on a horse: no species.
        {"a dog", {{20, 0.6f, half}}, {"mammal", "animal"}, {"canine"}},
        {"a cat", {{8, 0.6f, half}}, {"feline", "mammal", "animal"}, {"canine"}},
        {"footwear, wrong every time", {{19, 0.9f, half}}, {}, {"footwear"}},
    };
    for (const Case& c : cases) {
        // The first list, the COCO detections, is empty, so the labels come from the everyday
        // objects alone.
        const auto out = classifyDetections({}, c.found);
        // One expected value serves all rows because each row with present labels uses the mug's
        // score of 0.6 and its box. A new row with another score or box would need its own value.
        for (auto l : c.present) EXPECT_NEAR(score(out, l), sure, 1e-6) << c.name << " " << l;
        for (auto l : c.absent) EXPECT_EQ(score(out, l), 0.0f) << c.name << " " << l;
    }
    // Valid classes run from 0 to 23. The numbers just outside on either side must give an empty
    // list and not read beyond the table.
    EXPECT_TRUE(labelsOfEverydayClass(24).empty());
    EXPECT_TRUE(labelsOfEverydayClass(-1).empty());
}

TEST(EverydayLabels, EveryLabelIsInTheVocabulary) {
    // Guards against a misspelt label, which would otherwise go unnoticed. Classes without labels
    // pass, as their inner loop has nothing to check.
    for (int c = 0; c < 24; ++c)
        for (std::string_view l : labelsOfEverydayClass(c))
            EXPECT_TRUE(isVocabularyLabel(l)) << everydayNames()[size_t(c)] << " " << l;
}

}  // namespace
}  // namespace qv::vision
