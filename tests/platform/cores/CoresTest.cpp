/*
 * Checks the two limits on how many cores may be used: a quota line, parsed from text, and the
 * affinity mask of the calling thread.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <optional>

#include "platform/cores/Cores.h"
#include "tests/platform/cores/OneCore.h"

namespace qv::cores {
namespace {

TEST(UsableCores, AQuotaAllowsItsShareOfAPeriodRoundedUp) {
    struct Case {
        const char* line;
        std::optional<int> cores;
    };
    // A quota of 150000 per 100000 is 1.5 cores and rounds up to 2; 1 per 100000 still gives 1. No
    // limit, a zero on either side and malformed text give no value, not 0.
    const Case cases[] = {
        {"max 100000", std::nullopt},
        {"max 100000\n", std::nullopt},
        {"200000 100000\n", 2},
        {"150000 100000", 2},
        {"50000 100000", 1},
        {"1 100000", 1},
        {"800000 100000", 8},
        {"0 100000", std::nullopt},
        {"100000", std::nullopt},
        {"abc 100000", std::nullopt},
        {"100000 0", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(quotaCores(c.line), c.cores) << '"' << c.line << '"';
}

// A thread let use one core may use one, whatever the machine has.
TEST(UsableCores, FollowTheAffinityNotTheMachine) {
    int seen = 0;
    // The helper joins its thread before it returns, so seen is already written here, and this
    // thread's own mask is untouched.
    ASSERT_TRUE(test::onOneCore([&] { seen = usableCores(); }));
    EXPECT_EQ(seen, 1);
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    EXPECT_LE(usableCores(), CPU_COUNT(&all));
}

}  // namespace
}  // namespace qv::cores
