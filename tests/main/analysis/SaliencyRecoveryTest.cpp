#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "main/analysis/Sculptor.h"
#include "tests/main/analysis/ShapeVision.h"

namespace qv {
namespace {

using test::ShapeVision;

// A foreground of one instance on cells first … last − 1 of a side × side mask, in both
// directions.
vision::ScriptedService::InstanceMask block(int first, int last, int side = 8) {
    vision::ScriptedService::InstanceMask mask;
    mask.width = mask.height = side;
    mask.labels.assign(std::size_t(side * side), 0);
    for (int y = first; y < last; ++y)
        std::fill_n(mask.labels.begin() + y * side + first, last - first, 1);
    return mask;
}

// Salient boxes as reported: origin at the bottom left.
vision::SaliencyObservation salient(std::vector<geo::Rect> boxes) {
    vision::SaliencyObservation o;
    o.salientObjects.emplace();
    for (const geo::Rect& box : boxes) o.salientObjects->push_back({box, 0.9f});
    return o;
}

struct Counts {
    std::size_t objectness = 0, attention = 0, cutouts = 0;
};

Counts counted(const vision::ScriptedService& service) {
    Counts counts;
    for (const auto& call : service.calls()) {
        counts.objectness += call.requests.objectnessSaliency.has_value();
        counts.attention += call.requests.attentionSaliency.has_value();
        counts.cutouts += call.requests.foregroundInstanceMask.has_value();
    }
    return counts;
}

struct Recovery {
    ShapeVision vision;
    Sculptor sculptor{vision.service};

    // The rest of the calls: saliency `boxes`, the cut-out `mask` of every crop, `labels` for
    // every cut-out.
    void answer(std::vector<geo::Rect> boxes, vision::ScriptedService::InstanceMask mask,
                std::vector<vision::ClassificationObservation> labels = {{"gift", 0.5f}}) {
        test::Script script;
        script.objectnessSaliency = {salient(boxes)};
        script.attentionSaliency = {salient(boxes)};
        script.foregroundInstanceMask = {{mask}};
        script.classification = std::move(labels);
        vision.answerRest(script);
    }
    std::optional<Sculpture> recover(SkipReason reason) {
        Sculptor::PhotoScan scan(vision.service, test::photo(200, 200));
        return sculptor.recover(scan, nullptr, reason);
    }
};

TEST(SaliencyRecoveryTest, RequestFollowsTheReason) {
    struct Case {
        SkipReason reason;
        float tableware;
        Counts expected;
    } cases[] = {
        {SkipReason::noSubject, 0, {1, 0, 0}},
        {SkipReason::unsupported, 0, {0, 1, 0}},
        {SkipReason::cutOff, 0.09f, {0, 0, 0}},
        {SkipReason::cutOff, 0.1f, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        Recovery r;
        r.vision.seeInPhoto(c.tableware > 0 ? LabelScores{{"tableware", c.tableware}}
                                            : LabelScores{});
        r.answer({}, block(2, 6));
        EXPECT_FALSE(r.recover(c.reason));
        const Counts n = counted(*r.vision.rest);
        EXPECT_EQ(n.objectness, c.expected.objectness) << name(c.reason) << " " << c.tableware;
        EXPECT_EQ(n.attention, c.expected.attention) << name(c.reason);
    }
}

TEST(SaliencyRecoveryTest, FirstModelWellInsideItsRegionWins) {
    // The box (0.3, 0.3, 0.4, 0.4), top-left. Its doubled region (0.1 … 0.9) holds a subject on
    // the middle 6/16 of the crop, 0.3 wide about the box's centre: accepted at once.
    Recovery r;
    r.answer({{{0.3, 0.3}, {0.4, 0.4}}}, block(5, 11, 16));
    const auto found = r.recover(SkipReason::noSubject);
    ASSERT_TRUE(found);
    EXPECT_NEAR(found->bounds.minX(), 0.35, 0.01);
    EXPECT_NEAR(found->bounds.width(), 0.3, 0.01);
    EXPECT_EQ(counted(*r.vision.rest).cutouts, 1u);
}

TEST(SaliencyRecoveryTest, ReliefWiderThanTheBoxWaitsForTheTighterRegion) {
    // Three quarters of the doubled region is 0.6 wide, wider than the box; three quarters of
    // the 1.2-times region (0.26 … 0.74) is 0.36, inside it.
    Recovery r;
    r.answer({{{0.3, 0.3}, {0.4, 0.4}}}, block(1, 7));
    const auto found = r.recover(SkipReason::noSubject);
    ASSERT_TRUE(found);
    EXPECT_NEAR(found->bounds.minX(), 0.26 + 0.48 / 8, 1e-9);
    EXPECT_NEAR(found->bounds.width(), 0.36, 1e-9);
    EXPECT_EQ(counted(*r.vision.rest).cutouts, 2u);
}

TEST(SaliencyRecoveryTest, RefusalsOfTheRegions) {
    struct Case {
        const char* name;
        SkipReason reason;
        std::vector<geo::Rect> boxes;  // bottom-left
        vision::ScriptedService::InstanceMask mask;
        std::size_t cutouts;
    } cases[] = {
        // Touching the region's edge, then a model under 0.025 of the photo.
        {"subject at the region's edge",
         SkipReason::noSubject,
         {{{0.3, 0.3}, {0.4, 0.4}}},
         block(0, 8),
         2},
        {"too small", SkipReason::noSubject, {{{0.45, 0.45}, {0.1, 0.1}}}, block(2, 6), 2},
        // Both regions of a box covering nearly all the photo clip to the whole photo: tried once
        // (as a cutOff), never for another reason. Only dishes are taken for cutOff.
        {"whole photo for cutOff",
         SkipReason::cutOff,
         {{{0.02, 0.02}, {0.97, 0.97}}},
         block(2, 6),
         1},
        {"whole photo otherwise",
         SkipReason::noSubject,
         {{{0.02, 0.02}, {0.97, 0.97}}},
         block(2, 6),
         0},
        // Only the two largest boxes (stably by area) are tried: 2 regions each.
        {"two largest boxes",
         SkipReason::noSubject,
         {{{0.0, 0.0}, {0.15, 0.15}},
          {{0.4, 0.4}, {0.15, 0.15}},
          {{0.7, 0.7}, {0.2, 0.2}},
          {{0.1, 0.7}, {0.15, 0.15}}},
         block(3, 5),
         4},
    };
    for (const Case& c : cases) {
        Recovery r;
        r.vision.seeInPhoto({{"tableware", 0.5f}});
        r.answer(c.boxes, c.mask);
        EXPECT_FALSE(r.recover(c.reason)) << c.name;
        EXPECT_EQ(counted(*r.vision.rest).cutouts, c.cutouts) << c.name;
    }
}

TEST(SaliencyRecoveryTest, PeopleGiveUpTheBoxNotTheNext) {
    // A face over the whole photo: every cut-out is on a person. Each box's first region is
    // tried, its second is not.
    for (const auto& [labels, people] :
         {std::pair{std::vector<vision::ClassificationObservation>{{"gift", 0.5f}}, true},
          std::pair{std::vector<vision::ClassificationObservation>{}, false}}) {
        Recovery r;
        test::Script script = test::nothingSeen({});
        if (people) script.faceRectangles = {{{{0, 0}, {1, 1}}, 0.9f}};
        r.vision.answerPhoto(script);
        r.answer({{{0.1, 0.1}, {0.3, 0.3}}, {{0.6, 0.6}, {0.2, 0.2}}}, block(2, 6), labels);
        EXPECT_FALSE(r.recover(SkipReason::noSubject));
        // Without observations every region is tried: `unsupported` skips only the region.
        EXPECT_EQ(counted(*r.vision.rest).cutouts, people ? 2u : 4u);
    }
}

TEST(SaliencyRecoveryTest, CancelledBeforeAnything) {
    Recovery r;
    r.answer({{{0.3, 0.3}, {0.4, 0.4}}}, block(2, 6));
    std::stop_source stop;
    stop.request_stop();
    Sculptor::PhotoScan scan(r.vision.service, test::photo(200, 200), stop.get_token());
    EXPECT_FALSE(r.sculptor.recover(scan, nullptr, SkipReason::noSubject));
    EXPECT_TRUE(r.vision.rest->calls().empty());
}

}  // namespace
}  // namespace qv
