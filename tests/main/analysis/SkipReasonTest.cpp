/*
 * Walks allSkipReasons to keep the list, the enum values, the names and the messages in step.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "main/core/SkipReason.h"

namespace qv {
namespace {

TEST(SkipReason, ListsCasesInDeclarationOrderAndNamesRoundTrip) {
    EXPECT_EQ(allSkipReasons.front(), SkipReason::unavailable);
    EXPECT_EQ(allSkipReasons.back(), SkipReason::unsupported);
    std::set<std::string_view> messages;
    for (size_t i = 0; i < allSkipReasons.size(); ++i) {
        auto reason = allSkipReasons[i];
        // The position must equal the enum value, so a reason inserted in only one of the two
        // places fails here.
        EXPECT_EQ(static_cast<size_t>(reason), i);
        EXPECT_EQ(skipReasonNamed(name(reason)), reason);
        EXPECT_FALSE(message(reason).empty());
        messages.insert(message(reason));
    }
    // The set drops duplicates, so equal sizes mean no two reasons share a message.
    EXPECT_EQ(messages.size(), allSkipReasons.size());
    EXPECT_EQ(skipReasonNamed("NoSubject"), std::nullopt);
}

}  // namespace
}  // namespace qv
