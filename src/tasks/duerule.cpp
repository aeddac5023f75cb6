/*
 * Both functions pass the ComesDue gate first, then branch on m_showTime: a shown time is used as
 * it stands, a date alone is placed through LocalDays.
 */
#include "tasks/duerule.h"

#include "framework/localdays.h"

std::optional<int64_t> DueMoment(const CQuondaDoc& doc, int slot, int dateOnlyMinute,
                                 LocalDays& days) {
    if (!ComesDue(doc, slot)) return std::nullopt;
    const int64_t time = doc.m_time[slot].GetTime();
    if (doc.m_showTime[slot] != 0) return time;
    return days.MomentOfDay(time, dateOnlyMinute);
}

bool IsOverdue(const CQuondaDoc& doc, int slot, int64_t now, LocalDays& days) {
    if (!ComesDue(doc, slot)) return false;
    const int64_t time = doc.m_time[slot].GetTime();
    // At exactly its time the task is already overdue.
    if (doc.m_showTime[slot] != 0) return now >= time;
    return now >= days.StartOfNextDay(time);
}
