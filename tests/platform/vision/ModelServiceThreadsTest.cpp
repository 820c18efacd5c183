#include <gtest/gtest.h>

#include "platform/vision/ModelService.h"
#include "tests/platform/cores/OneCore.h"

namespace qv::vision {
namespace {

// A service made on a thread let use one core sizes its passes to that core, not to the machine's.
TEST(ModelServiceThreads, FollowTheAffinityNotTheMachine) {
    int seen = 0;
    ASSERT_TRUE(test::onOneCore([&] { seen = ModelService().settings().segmentationThreads; }));
    EXPECT_EQ(seen, 1);
}

}  // namespace
}  // namespace qv::vision
