// The local time zone on every platform, through its one seam: instants broken down in zones
// with and without daylight saving, across the whole range the program shows, and local fields
// turned back into instants, gaps and repeated hours included.
#include "framework/localzone.h"

#include <gtest/gtest.h>

#include "support/print_fields.h"
#include "support/scoped_timezone.h"

namespace {

struct BreakdownCase {
    const char* zone;
    int64_t seconds;
    LocalTimeFields fields;
    int64_t offset;
};

TEST(LocalZone, BreaksInstantsDownWithTheOffsetThatAppliesThen) {
    const BreakdownCase cases[] = {
        {"Asia/Tokyo", 0, {1970, 1, 1, 9, 0, 0}, 9 * 3600},
        {"Asia/Tokyo", 1735603200, {2024, 12, 31, 9, 0, 0}, 9 * 3600},
        // The last instant the program shows, past where the C runtime of Windows stops.
        {"Asia/Tokyo", 32535244799, {3001, 1, 1, 16, 59, 59}, 9 * 3600},
        // Either side of the clocks going forward and back in 2024.
        {"Europe/Berlin", 1711846799, {2024, 3, 31, 1, 59, 59}, 3600},
        {"Europe/Berlin", 1711846800, {2024, 3, 31, 3, 0, 0}, 7200},
        {"Europe/Berlin", 1729990799, {2024, 10, 27, 2, 59, 59}, 7200},
        {"Europe/Berlin", 1729990800, {2024, 10, 27, 2, 0, 0}, 3600},
        {"America/New_York", 1720000000, {2024, 7, 3, 5, 46, 40}, -4 * 3600},
        {"America/New_York", 1736000000, {2025, 1, 4, 9, 13, 20}, -5 * 3600},
        // A zone of half hours, under the name IANA gives it now (Windows knows its former one).
        {"Asia/Kolkata", 1704465727, {2024, 1, 5, 20, 12, 7}, 19800},
        // Daylight saving in summer as far ahead as the program shows.
        {"Europe/Berlin", 32517000000, {3000, 6, 4, 6, 0, 0}, 7200},
    };
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.zone);
        const auto b = BreakDownLocal(c.seconds);
        ASSERT_TRUE(b) << c.zone << " " << c.seconds;
        EXPECT_EQ(b->fields, c.fields) << c.zone << " " << c.seconds;
        EXPECT_EQ(b->utcOffset, c.offset) << c.zone << " " << c.seconds;
    }
}

struct InstantCase {
    const char* zone;
    LocalTimeFields fields;
    int64_t seconds;
};

TEST(LocalZone, TurnsLocalFieldsBackIntoTheInstant) {
    const InstantCase cases[] = {
        {"Asia/Tokyo", {2024, 12, 31, 9, 0, 0}, 1735603200},
        {"Asia/Tokyo", {3000, 12, 31, 23, 59, 59}, 32535183599},
        {"Europe/Berlin", {2024, 3, 31, 1, 59, 59}, 1711846799},
        // A time the change to daylight saving skips lands after the gap, by its length.
        {"Europe/Berlin", {2024, 3, 31, 2, 30, 0}, 1711848600},
        {"Europe/Berlin", {2024, 7, 1, 12, 0, 0}, 1719828000},
        // Fields out of range carry over.
        {"Asia/Tokyo", {2024, 12, 32, 9, 0, 0}, 1735689600},
        {"Asia/Tokyo", {2024, 2, 29, 24, 0, 0}, 1709218800},
    };
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.zone);
        const auto seconds = InstantOfLocal(c.fields.year, c.fields.month, c.fields.day,
                                            c.fields.hour, c.fields.minute, c.fields.second);
        ASSERT_TRUE(seconds) << c.zone << " " << c.fields.year << "-" << c.fields.month << "-"
                             << c.fields.day << " " << c.fields.hour << ":" << c.fields.minute;
        EXPECT_EQ(*seconds, c.seconds) << c.zone << " " << c.fields.year << "-" << c.fields.month
                                       << "-" << c.fields.day << " " << c.fields.hour;
    }
}

}  // namespace
