/*
 * Sets QUORVEL_REDUCE_MOTION to values that decide, to one that doesn't and to nothing, and
 * compares what reduceMotion answers.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/desktop/ReduceMotion.h"

namespace qv::desktop {
namespace {

TEST(ReduceMotionTest, TheEnvironmentOverridesTheDesktopSetting) {
    const char* before = std::getenv("QUORVEL_REDUCE_MOTION");
    // Copied, because the later setenv calls may invalidate the pointer getenv returned.
    const std::optional<std::string> saved =
        before ? std::optional<std::string>(before) : std::nullopt;
    for (const auto& [value, reduced] : std::vector<std::pair<const char*, bool>>{
             {"1", true}, {"true", true}, {"0", false}, {"false", false}}) {
        ::setenv("QUORVEL_REDUCE_MOTION", value, 1);
        EXPECT_EQ(reduceMotion(), reduced) << value;
    }
    // Anything else leaves it to the desktop, which answers without aborting.
    ::setenv("QUORVEL_REDUCE_MOTION", "maybe", 1);
    const bool desktop = reduceMotion();
    ::unsetenv("QUORVEL_REDUCE_MOTION");
    // Compared with the answer for "maybe" and not with a fixed value, since the desktop's setting
    // differs between machines.
    EXPECT_EQ(reduceMotion(), desktop);
    // A variable that was not set before is already gone again.
    if (saved) ::setenv("QUORVEL_REDUCE_MOTION", saved->c_str(), 1);
}

}  // namespace
}  // namespace qv::desktop
