// The rules every part of the program asks about a task's date: whether its text makes it a
// heading, whether it comes due at all and when. The board's rows, the reminders and
// quonda-cli's due all read them from here.
#pragma once

#include <cstdint>
#include <optional>

#include "framework/cstring.h"
#include "framework/ctime.h"
#include "store/quondadoc.h"

class LocalDays;

// A heading: a text that begins with "-". The board shows its row with a rule instead of a
// date, and it never comes due. This and ComesDue are inline: the reminders ask them of every
// task of the table after every change.
inline bool IsHeading(const CString& text) {
    return !text.empty() && text[0] == '-';
}

// Whether the task in slot comes due at all: an open task whose date is a due date (the
// ledger's, CQuondaDoc::IsDueDate), with a text that is no heading, at a time that breaks down
// into local fields.
inline bool ComesDue(const CQuondaDoc& doc, int slot) {
    const CString& text = doc.m_text[slot];
    const int64_t time = doc.m_time[slot].GetTime();
    return doc.m_state[slot] == TASK_OPEN && doc.IsDueDate(slot) && !text.empty() &&
           !IsHeading(text) && time >= 0 && time <= CTime::kLastShownTime;
}

// When it comes due: a task that shows its time at that time; one shown by its date
// dateOnlyMinute minutes into its local day (0: the day's first instant, see
// LocalDays::MomentOfDay). Nothing for a task that never comes due, or a moment the calendar
// cannot place.
std::optional<int64_t> DueMoment(const CQuondaDoc& doc, int slot, int dateOnlyMinute,
                                 LocalDays& days);

// Whether the task in slot is overdue at now: it comes due, and its time has come (one that
// shows its time) or its whole day has passed (one shown by its date alone, which a user can
// still do on the day).
bool IsOverdue(const CQuondaDoc& doc, int slot, int64_t now, LocalDays& days);
