/*
 * Checks, from label scores alone, when a photo counts as showing wildlife. Each row is a score
 * table with the expected answer, and its name becomes the test name.
 */
#include <gtest/gtest.h>

#include "main/cutout/SubjectLifter.h"

namespace qv {
namespace {

struct Case {
    const char* name;
    LabelScores scores;
    bool wildlife;
};

// Names the case in test names and failure messages.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class WildlifeTest : public ::testing::TestWithParam<Case> {};

TEST_P(WildlifeTest, Decides) {
    EXPECT_EQ(SubjectLifter::indicatesWildlife(GetParam().scores), GetParam().wildlife);
}

// A mammal counts from 0.45 on, so 0.449 fails. A bird at 0.35 needs a second label: a gull at
// 0.25 is enough, at 0.24 not. A strong owl, 0.9, does not help when bird is only 0.29.
INSTANTIATE_TEST_SUITE_P(
    Labels, WildlifeTest,
    ::testing::Values(Case{"empty", {}, false},
                      Case{"mammalAtThreshold", {{"mammal", 0.45f}}, true},
                      Case{"mammalBelow", {{"mammal", 0.449f}}, false},
                      Case{"arthropods", {{"arthropods", 0.5f}}, true},
                      Case{"birdAlone", {{"bird", 0.35f}}, false},
                      Case{"birdWithAnimal", {{"bird", 0.35f}, {"animal", 0.3f}}, true},
                      Case{"birdWithGull", {{"bird", 0.35f}, {"gull", 0.25f}}, true},
                      Case{"birdWithWeakGull", {{"bird", 0.35f}, {"gull", 0.24f}}, false},
                      Case{"owlWithoutBird", {{"owl", 0.9f}, {"bird", 0.29f}}, false},
                      Case{"unlistedLabel", {{"canine", 1.0f}, {"feline", 1.0f}}, false}),
    ::testing::PrintToStringParamName());

}  // namespace
}  // namespace qv
