/*
 * Checks the turning of seconds since the epoch into local date and time fields and back, and
 * where the current time comes from. A table of zones, seconds and expected fields runs through
 * one parameterised test; the way back and the clock have tests of their own. Checks that depend
 * on a zone set it first, so the machine's own setting does not matter.
 */
#include "framework/ctime.h"

#include <gtest/gtest.h>

#include <string>

#include "support/print_fields.h"
#include "support/scoped_hooks.h"
#include "support/scoped_timezone.h"

namespace {

struct BreakdownCase {
    const char* zone;
    int64_t seconds;
    // For a time out of range the date parts are 0 and the time parts -1.
    LocalTimeFields expected;
};

class LocalBreakdown : public ::testing::TestWithParam<BreakdownCase> {};

TEST_P(LocalBreakdown, GivesLocalFieldsOrTheOutOfRangeMarks) {
    const BreakdownCase& c = GetParam();
    ScopedTimeZone tz(c.zone);
    EXPECT_EQ(CTime(c.seconds).GetLocalFields(), c.expected);
}

// Each case is named by its position, so one inserted in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalBreakdown,
    ::testing::Values(BreakdownCase{"Asia/Tokyo", 0, {1970, 1, 1, 9, 0, 0}},
                      BreakdownCase{"UTC", 0, {1970, 1, 1, 0, 0, 0}},
                      BreakdownCase{"Asia/Tokyo", 1700000000, {2023, 11, 15, 7, 13, 20}},
                      BreakdownCase{"Asia/Tokyo", -1, {0, 0, 0, -1, -1, -1}},
                      BreakdownCase{"Asia/Tokyo", INT64_MIN, {0, 0, 0, -1, -1, -1}},
                      BreakdownCase{"Asia/Tokyo", CTime::kLastShownTime, {3001, 1, 1, 16, 59, 59}},
                      BreakdownCase{"Asia/Tokyo", CTime::kLastShownTime + 1, {0, 0, 0, -1, -1, -1}},
                      BreakdownCase{"Asia/Tokyo", INT64_MAX, {0, 0, 0, -1, -1, -1}},
                      // Summer and winter time in a zone with daylight saving.
                      BreakdownCase{"America/New_York", 1720000000, {2024, 7, 3, 5, 46, 40}},
                      BreakdownCase{"America/New_York", 1704067200, {2023, 12, 31, 19, 0, 0}}),
    [](const ::testing::TestParamInfo<BreakdownCase>& info) { return std::to_string(info.index); });

TEST(CurrentTime, ComesFromTheClockHook) {
    {
        ScopedHooks hooks;
        hooks.SetNow(1234567890);
        EXPECT_EQ(CTime::GetCurrentTime().GetTime(), 1234567890);
    }
    // The hook's block has ended, so this reads the real clock; the bound, in November 2023, lies
    // above the hooked value.
    EXPECT_GT(CTime::GetCurrentTime().GetTime(), 1700000000);
}

TEST(LocalTimeBuilding, FollowsDaylightSavingOfTheDate) {
    ScopedTimeZone tz("America/New_York");
    // Winter: UTC-5; summer: UTC-4.
    EXPECT_EQ(MakeLocalTime(2024, 1, 15, 12, 0, 0)->GetTime(), 1705338000);
    // Noon here is 16:00 UTC; with the winter offset the result would be 3600 seconds larger.
    EXPECT_EQ(MakeLocalTime(2024, 7, 15, 12, 0, 0)->GetTime(), 1721059200);
    // The epoch is 19:00 of the day before; one second earlier is refused.
    EXPECT_EQ(MakeLocalTime(1969, 12, 31, 19, 0, 0)->GetTime(), 0);
    EXPECT_FALSE(MakeLocalTime(1969, 12, 31, 18, 59, 59));
}

}  // namespace
