/*
 * Builds the trail's model for several inclines and reads its child nodes back by index, checking
 * sizes, positions and colours. The order of the 21 parts is therefore part of what is tested: 2
 * to 4 are the fence posts, 5 and 6 the upper and lower rails. Inserting or reordering a part in
 * the model shifts the indices used throughout these tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "main/keepsakes/dioramas/garden/TrailFit.h"
#include "tests/main/keepsakes/dioramas/garden/SceneryParts.h"

namespace qv {
namespace {

using test::beamEnds;
using test::boxOf;
using test::colorOf;
using test::finishOf;
using test::materialOf;
using test::PrintTo;
using Nodes = std::vector<std::shared_ptr<scene::Node>>;

std::shared_ptr<scene::Node> trail(double incline) {
    return TrailFit({{0.1, 0.2}, {0.5, 0.4}}, incline).model();
}

struct FenceCase {
    const char* name;
    double incline;
    double posts[3];
    double railLeft, railRight;
};

// The expected numbers follow one line, y = 0.45 + k * x with k = 0.18 * incline. Rail ends lie at
// x = -0.46 and 0.46, outer posts at -0.43 and 0.43. For incline 1 the right rail end is 0.45 +
// 0.0828 = 0.5328, and the right post is 0.5274 - 0.1 = 0.4274 high.
const FenceCase fenceCases[] = {
    {"level", 0, {0.35, 0.35, 0.35}, 0.45, 0.45},
    {"rising", 1, {0.2726, 0.35, 0.4274}, 0.3672, 0.5328},
    {"falling", -1, {0.4274, 0.35, 0.2726}, 0.5328, 0.3672},
};

class TrailFenceTest : public ::testing::TestWithParam<FenceCase> {};

TEST_P(TrailFenceTest, PostsReachTheUpperRailThatLeansWithTheIncline) {
    const FenceCase& c = GetParam();
    const auto root = trail(c.incline);
    EXPECT_EQ(root->name(), "Park trail");
    const Nodes& parts = root->childNodes();
    // A fatal check, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(parts.size(), 21u);
    for (int i = 0; i < 3; ++i) {
        const auto& post = *parts[2 + i];
        EXPECT_NEAR(boxOf(post)->height, c.posts[i], 1e-12);
        // Standing on y = 0.1.
        EXPECT_NEAR(post.position().y - c.posts[i] / 2, 0.1, 1e-12);
    }
    const auto [left, right] = beamEnds(*parts[5]);
    EXPECT_NEAR(left.y, c.railLeft, 1e-6);
    EXPECT_NEAR(right.y, c.railRight, 1e-6);
    // The same 0.14 drop at both ends keeps the two rails parallel at any of the inclines.
    const auto [lowLeft, lowRight] = beamEnds(*parts[6]);
    EXPECT_NEAR(lowLeft.y, c.railLeft - 0.14, 1e-6);
    EXPECT_NEAR(lowRight.y, c.railRight - 0.14, 1e-6);
    for (const auto& part : parts) EXPECT_EQ(finishOf(materialOf(*part)), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Inclines, TrailFenceTest, ::testing::ValuesIn(fenceCases));

TEST(TrailModelTest, FingerBoardAndSignPostsInOrder) {
    const auto root = trail(0.3);
    const Nodes& parts = root->childNodes();
    ASSERT_EQ(parts.size(), 21u);
    const std::vector<std::string> expected{
        "box #634332",      "box #DCB685",      "box #383842", "box #383842",
        "box #383842",      "box #383842",      "box #383842", "cylinder #A16337",
        "cylinder #F4CA86", "cylinder #DDAC59", "box #E4BB72", "cylinder #A16337",
        "cylinder #F4CA86", "cylinder #DDAC59", "box #E4BB72", "box #774628",
        "box #FFEDBF",      "sphere #D1A65E",   "box #FFEDBF", "sphere #D1A65E",
        "box #FFEDBF"};
    EXPECT_EQ(test::kindsOf(parts), expected);
    EXPECT_EQ(parts[7]->position().x, -0.38);
    EXPECT_EQ(parts[11]->position().x, 0.38);
    // The hanger runs from the collar to the board's top.
    const auto [collar, board] = beamEnds(*parts[14]);
    // Either end of the beam may be the collar, so the check does not depend on the direction the
    // beam was built in.
    EXPECT_TRUE(test::near(collar, {0.38, 0.42, 0.16}, 1e-6) ||
                test::near(board, {0.38, 0.42, 0.16}, 1e-6));
}

TEST(TrailModelTest, ASteepRecordLeavesTooShortPostsEmpty) {
    // k = 1.8: the left post's top is 0.45 - 0.774, below its foot.
    const auto root = trail(10);
    const Nodes& parts = root->childNodes();
    ASSERT_EQ(parts.size(), 21u);
    // The post stays in the list with empty geometry instead of being dropped, which keeps the
    // later indices and the count of 21 unchanged.
    EXPECT_TRUE(parts[2]->geometry()->isEmpty());
    EXPECT_NEAR(boxOf(*parts[3])->height, 0.35, 1e-12);
    // The right post gains what the left one loses: 0.45 + 0.774 - 0.1 = 1.124.
    EXPECT_NEAR(boxOf(*parts[4])->height, 0.45 + 0.43 * 1.8 - 0.1, 1e-12);
    const auto bounds = root->boundsIfAny();
    ASSERT_TRUE(bounds.has_value());
    for (const double v :
         {bounds->min.x, bounds->min.y, bounds->min.z, bounds->max.x, bounds->max.y, bounds->max.z})
        EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace qv
