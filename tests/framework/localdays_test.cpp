#include "framework/localdays.h"

#include <gtest/gtest.h>

#include "support/scoped_timezone.h"

namespace {

// Days whose first instant is no plain midnight, and one ordinary day beside them.
struct DayCase {
    const char* name;
    const char* zone;
    int64_t instant;    // some moment of the day
    int64_t start;      // its first instant
    int64_t nextStart;  // the next day's
};

const DayCase kDays[] = {
    // 2024-05-01 15:00 JST: 00:00 and 2024-05-02 00:00.
    {"Ordinary", "Asia/Tokyo", 1714543200, 1714489200, 1714575600},
    // 2024-03-10: the clocks skip from 00:00 to 01:00 CDT, so the day begins at 01:00; the next
    // is 23 hours later.
    {"MidnightSkipped", "America/Havana", 1710090000, 1710046800, 1710129600},
    // 2024-11-03: at 01:00 CDT the clocks go back to 00:00 CST, so midnight comes twice. The day
    // began at the first (00:00 CDT); the C library, asked for 00:00 of the day, gives the
    // second, an hour late, which the reminders once took for the day's start.
    {"MidnightTwice", "America/Havana", 1730656800, 1730606400, 1730696400},
    // 2011-12-30 never happened in Samoa: after the 29th comes the 31st.
    {"DaySkipped", "Pacific/Apia", 1325196000, 1325152800, 1325239200},
};

TEST(LocalDays, EachDayBeginsAtItsFirstInstant) {
    for (const DayCase& c : kDays) {
        ScopedTimeZone zone(c.zone);
        LocalDays days;
        EXPECT_EQ(days.StartOfDay(c.instant), c.start) << c.name;
        EXPECT_EQ(days.StartOfDay(c.start), c.start) << c.name;
        EXPECT_EQ(days.StartOfNextDay(c.instant), c.nextStart) << c.name;
        EXPECT_EQ(days.MomentOfDay(c.instant, 0), c.start) << c.name;
    }
}

TEST(LocalDays, ADayThatBeganBeforeTheEpochStartsAtItsFirstInstantThatBreaksDown) {
    ScopedTimeZone zone("Asia/Tokyo");
    EXPECT_EQ(LocalDays().StartOfDay(1000), 0);
}

TEST(LocalDays, ATimeOfDayIsTheWallClocksFirstReadingOfIt) {
    struct Case {
        const char* name;
        const char* zone;
        int64_t instant;
        int minute;
        int64_t moment;
    };
    const Case cases[] = {
        {"Ordinary", "Asia/Tokyo", 1714543200, 9 * 60, 1714521600},
        // 00:30 was skipped: it lands after the gap, at 01:30 CDT.
        {"Skipped", "America/Havana", 1710090000, 30, 1710048600},
        // 00:30 came twice: the first, in CDT, whatever the time of the task asking.
        {"TwiceAskedLate", "America/Havana", 1730656800, 30, 1730608200},
        {"TwiceAskedEarly", "America/Havana", 1730608200, 30, 1730608200},
        // 2024-10-27 in Berlin: 02:30 comes in CEST, then again in CET; the first counts.
        {"TwiceInEurope", "Europe/Berlin", 1730026800, 150, 1729989000},
        {"AfterTheChange", "Europe/Berlin", 1730026800, 9 * 60, 1730016000},
    };
    for (const Case& c : cases) {
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(LocalDays().MomentOfDay(c.instant, c.minute), c.moment) << c.name;
    }
}

}  // namespace
