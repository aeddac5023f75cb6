#include "cli/dueselection.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "framework/localdays.h"
#include "store/quondadoc.h"
#include "tasks/duerule.h"

namespace {

bool Breakable(int64_t t) {
    return t >= 0 && t <= CTime::kLastShownTime;
}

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
        const std::optional<int64_t> moment = DueMoment(doc, s, 0, days);
        if (!moment || *moment > limit.GetTime()) continue;
        const bool timed = doc.m_showTime[s] != 0;
        due.push_back({timed ? *moment < n : *moment < startOfToday, *moment, s});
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
