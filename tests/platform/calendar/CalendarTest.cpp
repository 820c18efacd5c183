/*
 * Checks conversion in both directions: from a moment to the civil date in a zone, and from a
 * civil date to the moment its day starts there. Results are optional, so an unusable moment, zone
 * or date has to come back empty rather than be moved to a nearby valid one. The last test
 * compares the system clock with the date type's own reading of now.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/calendar/Calendar.h"

namespace qv::calendar {
namespace {

// 2025-03-30 23:30 UTC.
const json::Date kLateEvening = json::Date::fromUnixSeconds(1743377400);

TEST(Calendar, GivesTheCivilDateInItsZone) {
    EXPECT_EQ(Calendar::utc().components(kLateEvening), (DateComponents{2025, 3, 30}));
    // Tokyo is nine hours ahead, so 23:30 UTC is already 08:30 on the 31st. New York is four hours
    // behind on this date and still at 19:30 on the 30th.
    const auto tokyo = Calendar::named("Asia/Tokyo");
    ASSERT_TRUE(tokyo);
    EXPECT_EQ(tokyo->components(kLateEvening), (DateComponents{2025, 3, 31}));
    const auto newYork = Calendar::named("America/New_York");
    ASSERT_TRUE(newYork);
    EXPECT_EQ(newYork->components(kLateEvening), (DateComponents{2025, 3, 30}));
    EXPECT_EQ(Calendar::utc().components(json::Date{0}), (DateComponents{2001, 1, 1}));
    // One millisecond before the reference moment belongs to the day before: the day must be
    // rounded down, as truncating towards zero would give 2001-01-01.
    EXPECT_EQ(Calendar::utc().components(json::Date{-0.001}), (DateComponents{2000, 12, 31}));
}

TEST(Calendar, PlacesNoMomentItCannotHold) {
    const Calendar utc = Calendar::utc();
    // The last two are finite, so a check for NaN and infinity alone would let them through.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -1e300, 1e300})
        EXPECT_FALSE(utc.components(json::Date{bad})) << bad;
    EXPECT_FALSE(Calendar::named("Mars/Olympus_Mons"));
}

TEST(Calendar, StartsDaysAtTheirFirstMoment) {
    const auto paris = Calendar::named("Europe/Paris");
    ASSERT_TRUE(paris);
    // The day the clocks go forward still starts at midnight, 23 hours before the next one.
    const auto start = paris->startOfDay({2025, 3, 30});
    const auto next = paris->startOfDay({2025, 3, 31});
    ASSERT_TRUE(start && next);
    EXPECT_EQ(start->unixSeconds(), 1743289200);
    EXPECT_EQ(next->sinceReferenceDate - start->sinceReferenceDate, 23 * 3600);
    EXPECT_EQ(paris->components(*start), (DateComponents{2025, 3, 30}));
    // February 29 exists only in leap years.
    EXPECT_TRUE(paris->startOfDay({2024, 2, 29}));
    EXPECT_FALSE(paris->startOfDay({2023, 2, 29}));
    EXPECT_FALSE(paris->startOfDay({2023, 13, 1}));
    EXPECT_FALSE(paris->startOfDay({2023, 4, 31}));
}

TEST(Calendar, TheSystemClockTellsTheTime) {
    const json::Date now = systemClock()();
    EXPECT_NEAR(now.sinceReferenceDate, json::Date::now().sinceReferenceDate, 5.0);
}

}  // namespace
}  // namespace qv::calendar
