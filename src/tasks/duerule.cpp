#include "tasks/duerule.h"

#include "framework/ctime.h"
#include "framework/localdays.h"
#include "store/quondadoc.h"

bool IsHeading(const CString& text) {
    return !text.empty() && text[0] == '-';
}

bool ComesDue(const CQuondaDoc& doc, int slot) {
    const CString& text = doc.m_text[slot];
    const int64_t time = doc.m_time[slot].GetTime();
    return doc.m_state[slot] == TASK_OPEN && doc.IsDueDate(slot) && !text.empty() &&
           !IsHeading(text) && time >= 0 && time <= CTime::kLastShownTime;
}

std::optional<int64_t> DueMoment(const CQuondaDoc& doc, int slot, int dateOnlyMinute,
                                 LocalDays& days) {
    if (!ComesDue(doc, slot)) return std::nullopt;
    const int64_t time = doc.m_time[slot].GetTime();
    if (doc.m_showTime[slot] != 0) return time;
    return days.MomentOfDay(time, dateOnlyMinute);
}
