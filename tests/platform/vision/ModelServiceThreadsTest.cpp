#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

#include "platform/vision/ModelService.h"

namespace qv::vision {
namespace {

// The affinity mask is per thread: a service made on a thread let use one core sizes its
// passes to that core, not to the machine's.
TEST(ModelServiceThreads, FollowTheAffinityNotTheMachine) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    int seen = 0;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof(one), &one) == 0)
            seen = ModelService().settings().segmentationThreads;
    }).join();
    EXPECT_EQ(seen, 1);
}

}  // namespace
}  // namespace qv::vision
