#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/SampleBudget.h"

namespace qv::render {
namespace {

// Frames of a motion against the 30 fps budget (33.3 ms), and the count the next one gets
// when 4 is asked.
struct Case {
    std::string name;
    std::vector<std::pair<int, double>> frames;  // samples drawn, milliseconds taken
    int next;
};

class SampleBudgetCases : public ::testing::TestWithParam<Case> {};

TEST_P(SampleBudgetCases, ChoosesTheNextCount) {
    SampleBudget budget;
    for (const auto& [samples, ms] : GetParam().frames) budget.record(samples, ms);
    EXPECT_EQ(budget.samples(4), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(
    Motions, SampleBudgetCases,
    ::testing::Values(Case{"FastFramesKeepIt", {{4, 10}, {4, 12}, {4, 30}}, 4},
                      Case{"OneSlowFrameDoesNotDecide", {{4, 10}, {4, 10}, {4, 50}}, 4},
                      Case{"SlowFramesDropIt", {{4, 10}, {4, 50}, {4, 60}}, 0},
                      Case{"AFirstSlowFrameDropsIt", {{4, 40}}, 0},
                      // Until measured, multisampling counts as three times the frame: 10 ms frames
                      // without it would come to 30 ms, above 0.8 of the budget.
                      Case{"StaysOffWithoutRoomForIt", {{4, 60}, {0, 10}, {0, 10}, {0, 10}}, 0},
                      Case{"ComesBackWithRoomForIt", {{4, 60}, {0, 8}, {0, 8}}, 4},
                      // Measured at 60 against 8 ms (7.5×), frames of 5 and 3 ms without it do not
                      // leave room, where the first guess of 3× would have turned it back on.
                      Case{"MeasuredCostHoldsItOff", {{4, 60}, {0, 8}, {4, 60}, {0, 5}, {0, 3}}, 0},
                      Case{"NonsenseTimesAreIgnored",
                           {{4, -1}, {4, std::numeric_limits<double>::infinity()}, {4, 10}},
                           4}),
    [](const auto& info) { return info.param.name; });

TEST(SampleBudget, CountsOfOneOrLessPassThrough) {
    SampleBudget budget(0);
    budget.record(4, 1);
    ASSERT_TRUE(budget.reduced());
    EXPECT_EQ(budget.samples(4), 0);
    EXPECT_EQ(budget.samples(1), 1);
    EXPECT_EQ(budget.samples(0), 0);
}

TEST(SampleBudget, MeasuresWhatMultisamplingCosts) {
    SampleBudget budget;
    budget.record(4, 60);
    budget.record(0, 5);
    budget.record(0, 5);  // 5 × 3 fits: back on
    ASSERT_FALSE(budget.reduced());
    budget.record(4, 10);  // smoothed (60 + 10) / 2 = 35 against 5
    EXPECT_DOUBLE_EQ(budget.cost(), 7);
    EXPECT_TRUE(budget.reduced());
}

}  // namespace
}  // namespace qv::render
