#include "framework/localdays.h"

#include "framework/ctime.h"

namespace {

bool Breaks(int64_t t) {
    return t >= 0 && t <= CTime::kLastShownTime;
}

constexpr int64_t kTwoDays = 2 * 86400;

// The first instant in (before, after] where reached holds, given that it holds at after and
// not at before, and once it holds it holds on. Local days only move forward and none lasts two
// days, which is all the search needs of the calendar.
template <typename Reached>
int64_t FirstWhere(int64_t before, int64_t after, Reached reached) {
    while (after - before > 1) {
        const int64_t middle = before + (after - before) / 2;
        (reached(middle) ? after : before) = middle;
    }
    return after;
}

}  // namespace

int64_t LocalDays::DayOf(int64_t t) {
    const LocalTimeFields f = m_cache.Get(CTime(t));
    return (static_cast<int64_t>(f.year) * 100 + f.month) * 100 + f.day;
}

int64_t LocalDays::StartOfDay(int64_t t) {
    return StartOfDay(t, m_cache.Get(CTime(t)));
}

int64_t LocalDays::StartOfDay(int64_t t, const LocalTimeFields& f) {
    const int64_t day = (static_cast<int64_t>(f.year) * 100 + f.month) * 100 + f.day;
    if (day == m_day) return m_start;
    // Most days begin at the midnight that plain arithmetic from t finds; an instant on the day
    // whose second before lies on an earlier day is its first, whatever the clocks did.
    const int64_t guess = t - (f.hour * 3600 + f.minute * 60 + f.second);
    if (DayOf(guess) == day && DayOf(guess - 1) < day) {
        m_start = guess;
    } else {
        m_start = FirstWhere(t - kTwoDays, t, [&](int64_t x) { return DayOf(x) >= day; });
    }
    m_day = day;
    return m_start;
}

int64_t LocalDays::StartOfNextDay(int64_t t) {
    const int64_t day = DayOf(t);
    return FirstWhere(t, t + kTwoDays, [&](int64_t x) { return !Breaks(x) || DayOf(x) > day; });
}

std::optional<int64_t> LocalDays::MomentOfDay(int64_t t, int minute) {
    const LocalTimeFields day = m_cache.Get(CTime(t));
    const int64_t start = StartOfDay(t, day);
    if (minute <= 0) return start;
    if (m_momentDay == m_day && m_momentMinute == minute) return m_moment;
    m_momentDay = m_day;
    m_momentMinute = minute;
    // Counted from the day's first instant the time of day is plain arithmetic on most days,
    // which its fields confirm; on a day the clocks change before it the calendar decides.
    const int64_t guess = start + int64_t{minute} * 60;
    if (Breaks(guess)) {
        const LocalTimeFields at = m_cache.Get(CTime(guess));
        if (at.year == day.year && at.month == day.month && at.day == day.day &&
            at.hour == minute / 60 && at.minute == minute % 60 && at.second == 0) {
            return m_moment = guess;
        }
    }
    const auto moment = MakeLocalTime(day.year, day.month, day.day, minute / 60, minute % 60, 0);
    m_moment = moment ? std::optional<int64_t>(moment->GetTime()) : std::nullopt;
    return m_moment;
}
