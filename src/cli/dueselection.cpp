#include "cli/dueselection.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "framework/localtimecache.h"
#include "store/quondadoc.h"

namespace {

bool Breakable(int64_t t) {
    return t >= 0 && t <= CTime::kLastShownTime;
}

// Local days found by halving, not by calendar arithmetic: a day has 23, 24 or 25 hours (or
// none, where a zone skipped one), and a midnight that a change skips begins its day at 01:00.
// What holds everywhere is that local days only move forward and none lasts two days.
class LocalDays {
public:
    // The first instant of t's local day.
    int64_t StartOfDay(int64_t t) {
        const int64_t day = DayOf(t);
        return FirstWhere(t - kTwoDays, t, [&](int64_t x) { return DayOf(x) >= day; });
    }
    // The first instant of the local day after t's. Past the last instant that breaks down no
    // day can be told, so that counts as after.
    int64_t StartOfNextDay(int64_t t) {
        const int64_t day = DayOf(t);
        return FirstWhere(t, t + kTwoDays,
                          [&](int64_t x) { return !Breakable(x) || DayOf(x) > day; });
    }

private:
    static constexpr int64_t kTwoDays = 2 * 86400;

    // A day as one ordered number; an instant that does not break down gives 0, below every day.
    int64_t DayOf(int64_t t) {
        const LocalTimeFields f = m_cache.Get(CTime(t));
        return (static_cast<int64_t>(f.year) * 100 + f.month) * 100 + f.day;
    }

    // The first instant in (before, after] where reached holds, given that it holds at after and
    // not at before, and once it holds it holds on.
    template <typename Reached>
    static int64_t FirstWhere(int64_t before, int64_t after, Reached reached) {
        while (after - before > 1) {
            const int64_t middle = before + (after - before) / 2;
            (reached(middle) ? after : before) = middle;
        }
        return after;
    }

    LocalTimeCache m_cache;
};

}  // namespace

CTime DueLimit(CTime now, std::optional<int64_t> within) {
    const int64_t n = now.GetTime();
    if (within) {
        constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
        constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
        if (*within > 0 && n > kMax - *within) return CTime(kMax);
        if (*within < 0 && n < kMin - *within) return CTime(kMin);
        return CTime(n + *within);
    }
    // A clock outside the calendar has no today: nothing lies between now and its end.
    if (!Breakable(n)) return now;
    return CTime(LocalDays().StartOfNextDay(n) - 1);
}

std::vector<int> DueSlots(const CQuondaDoc& doc, CTime now, CTime limit) {
    struct Due {
        bool overdue;
        int64_t moment;
        int slot;
    };
    LocalDays days;
    const int64_t n = now.GetTime();
    // Without a local day for now, today starts at now: before the calendar every task lies
    // ahead, past it every task lies behind.
    const int64_t startOfToday = Breakable(n) ? days.StartOfDay(n) : n;
    std::vector<Due> due;
    for (int s = 0; s < doc.m_count; ++s) {
        if (doc.m_state[s] != TASK_OPEN || !doc.IsDueDate(s)) continue;
        // An empty text has no row to print, and a separator's row is a heading with no date.
        const CString& text = doc.m_text[s];
        if (text.empty() || text[0] == '-') continue;
        const int64_t t = doc.m_time[s].GetTime();
        if (!Breakable(t)) continue;
        const bool timed = doc.m_showTime[s] != 0;
        const int64_t moment = timed ? t : days.StartOfDay(t);
        if (moment > limit.GetTime()) continue;
        due.push_back({timed ? t < n : moment < startOfToday, moment, s});
    }
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        return std::make_tuple(!a.overdue, a.moment, a.slot) <
               std::make_tuple(!b.overdue, b.moment, b.slot);
    });
    std::vector<int> ordered;
    ordered.reserve(due.size());
    for (const Due& d : due) ordered.push_back(d.slot);
    return ordered;
}
