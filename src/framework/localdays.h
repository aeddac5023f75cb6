// Local days of the system's zone: where each begins and the moment of a time of day on it.
// A day has 23, 24 or 25 hours (or none, where a zone skipped one), and its first instant is
// not always a midnight: where the clocks skip midnight the day begins when they resume, and
// where they go back over midnight it begins at the first of the two. Make one for a pass over
// a table: what it learns of the zone is kept for its life.
#pragma once

#include <cstdint>
#include <optional>

#include "framework/localtimecache.h"

class LocalDays {
public:
    // The first instant of t's local day; t must break down (0 .. CTime::kLastShownTime).
    int64_t StartOfDay(int64_t t);
    // The first instant of the local day after t's. Past the last instant that breaks down no
    // day can be told, so that counts as after.
    int64_t StartOfNextDay(int64_t t);
    // The moment minute minutes after midnight (0 .. 1439) reads on t's local day: minute 0 is
    // the day's first instant; a time the clocks skip lands after the gap; a time they pass
    // twice is the first. Nothing when the calendar cannot place it.
    std::optional<int64_t> MomentOfDay(int64_t t, int minute);

private:
    // StartOfDay with t's local fields already at hand.
    int64_t StartOfDay(int64_t t, const LocalTimeFields& f);
    // A day as one ordered number; an instant that does not break down gives 0, below every day.
    int64_t DayOf(int64_t t);

    LocalTimeCache m_cache;
    // The last day asked for and its first instant: tasks of one day tend to stand together.
    int64_t m_day = -1;
    int64_t m_start = 0;
    // The last time of day asked for on that day, and its moment.
    int64_t m_momentDay = -1;
    int m_momentMinute = -1;
    std::optional<int64_t> m_moment;
};
