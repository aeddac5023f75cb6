#include "remind/reminderplan.h"

#include <algorithm>
#include <cstdint>

#include "framework/ctime.h"
#include "framework/localdays.h"
#include "store/quondadoc.h"
#include "tasks/duerule.h"

namespace {

bool Breaks(int64_t time) {
    return time >= 0 && time <= CTime::kLastShownTime;
}

// Computes when tasks come due. Breaking times down through the time zone is the costly part, so
// what it learns of the zone is kept for its life: make one per pass.
class ReminderClock {
public:
    explicit ReminderClock(const ReminderSettings& settings)
        : m_dateOnlyMinute(std::clamp(settings.dateOnlyMinute, 0, 24 * 60 - 1)) {}
    // When the task in slot comes due; nothing for one that never does (see ComesDue), nor for a
    // date-only task whose day's moment cannot be made.
    std::optional<int64_t> DueAt(const CQuondaDoc& doc, int slot) {
        return DueMoment(doc, slot, m_dateOnlyMinute, m_days);
    }

private:
    int m_dateOnlyMinute;
    LocalDays m_days;
};

}  // namespace

bool operator==(const ReminderKey& a, const ReminderKey& b) {
    return a.itemTime == b.itemTime && a.id == b.id;
}

ReminderMemory FreshReminderMemory(int64_t now) {
    ReminderMemory memory;
    memory.remindedUpTo = now;
    if (!Breaks(now)) return memory;
    const int64_t start = LocalDays().StartOfDay(now);
    // A day that began before the first instant the calendar tells has no start to count from.
    const LocalTimeFields first = CTime(start).GetLocalFields();
    if (start == 0 && (first.hour != 0 || first.minute != 0 || first.second != 0)) return memory;
    // One second before today began, so that a reminder due at midnight is still told.
    memory.remindedUpTo = std::min(now, start - 1);
    return memory;
}

int FindReminderTask(const CQuondaDoc& doc, const ReminderKey& key) {
    const int s = doc.FindTask(key.id);
    if (s < 0 || doc.m_state[s] != TASK_OPEN || doc.m_time[s].GetTime() != key.itemTime) return -1;
    return s;
}

ReminderKey ReminderKeyOf(const CQuondaDoc& doc, int slot) {
    return ReminderKey{doc.m_ledger[slot].id, doc.m_time[slot].GetTime()};
}

ReminderPlan PlanReminders(const CQuondaDoc& doc, const ReminderSettings& settings,
                           const ReminderMemory& memory, int64_t now) {
    ReminderPlan plan;
    ReminderClock clock(settings);
    const auto later = [&plan](int64_t at) {
        if (!plan.next || at < *plan.next) plan.next = at;
    };
    // A task shown by its date comes due within a day of its time (a day of 25 hours
    // included), so a bound on every task's moment comes cheap; only the tasks whose bounds
    // reach what is due or what comes next need the calendar. The first pass finds a moment by
    // which something surely comes due; the second looks closely at what could come before it.
    constexpr int64_t kMargin = 2 * 86400;
    const int64_t oldest = memory.remindedUpTo - kMargin;
    int64_t surelyBy = INT64_MAX;
    for (int s = 0; s < doc.m_count; ++s) {
        const int64_t time = doc.m_time[s].GetTime();
        if (time < oldest || !ComesDue(doc, s)) continue;
        const int64_t latest = doc.m_showTime[s] != 0 ? time : time + kMargin;
        if (time - kMargin > now || (doc.m_showTime[s] != 0 && time > now)) {
            surelyBy = std::min(surelyBy, latest);
        }
    }
    for (int s = 0; s < doc.m_count; ++s) {
        const int64_t time = doc.m_time[s].GetTime();
        const int64_t earliest = doc.m_showTime[s] != 0 ? time : time - kMargin;
        if (time < oldest || earliest > surelyBy) continue;
        const std::optional<int64_t> at = clock.DueAt(doc, s);
        if (!at) continue;
        if (*at > now) {
            later(*at);
        } else if (*at > memory.remindedUpTo) {
            plan.due.push_back({s, *at, false});
        }
    }
    for (const Snooze& snooze : memory.snoozes) {
        const int s = FindReminderTask(doc, snooze.task);
        if (s < 0) continue;
        if (snooze.at > now) {
            later(snooze.at);
            continue;
        }
        const bool already = std::any_of(plan.due.begin(), plan.due.end(),
                                         [s](const DueReminder& due) { return due.slot == s; });
        if (!already) plan.due.push_back({s, snooze.at, true});
    }
    std::stable_sort(plan.due.begin(), plan.due.end(),
                     [](const DueReminder& a, const DueReminder& b) {
                         return a.at != b.at ? a.at < b.at : a.slot < b.slot;
                     });
    return plan;
}

ReminderMemory MemoryAfterShowing(const CQuondaDoc& doc, const ReminderMemory& memory,
                                  int64_t now) {
    ReminderMemory after;
    after.remindedUpTo = std::max(memory.remindedUpTo, now);
    for (const Snooze& snooze : memory.snoozes) {
        if (snooze.at > now && FindReminderTask(doc, snooze.task) >= 0) {
            after.snoozes.push_back(snooze);
        }
    }
    return after;
}

std::optional<int> ReadTimeOfDay(const QString& text) {
    const QString t = text.trimmed();
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    if (colon < 1 || colon > 2 || t.size() != colon + 3) return std::nullopt;
    int hour = 0, minute = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (i == colon) continue;
        const QChar c = t[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        int& field = i < colon ? hour : minute;
        field = field * 10 + (c.unicode() - '0');
    }
    if (hour > 23 || minute > 59) return std::nullopt;
    return hour * 60 + minute;
}

QString TimeOfDayText(int minute) {
    return QStringLiteral("%1:%2").arg(minute / 60).arg(minute % 60, 2, 10, QLatin1Char('0'));
}
