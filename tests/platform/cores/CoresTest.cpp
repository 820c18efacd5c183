#include <gtest/gtest.h>
#include <sched.h>

#include <optional>
#include <thread>

#include "platform/cores/Cores.h"

namespace qv::cores {
namespace {

TEST(UsableCores, AQuotaAllowsItsShareOfAPeriodRoundedUp) {
    struct Case {
        const char* line;
        std::optional<int> cores;
    };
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

// The affinity mask is per thread: a thread let use one core may use one, whatever the machine has.
TEST(UsableCores, FollowTheAffinityNotTheMachine) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    int seen = 0;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof(one), &one) == 0) seen = usableCores();
    }).join();
    EXPECT_EQ(seen, 1);
    EXPECT_LE(usableCores(), CPU_COUNT(&all));
}

}  // namespace
}  // namespace qv::cores
