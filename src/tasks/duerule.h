// The rules every part of the program asks about a task's date: whether its text makes it a
// heading, whether it comes due at all and when. The board's rows, the reminders and
// quonda-cli's due all read them from here.
#pragma once

#include <cstdint>
#include <optional>

#include "framework/cstring.h"

class CQuondaDoc;
class LocalDays;

// A heading: a text that begins with "-". The board shows its row with a rule instead of a
// date, and it never comes due.
bool IsHeading(const CString& text);

// Whether the task in slot comes due at all: an open task whose date is a due date (the
// ledger's, CQuondaDoc::IsDueDate), with a text that is no heading, at a time that breaks down
// into local fields.
bool ComesDue(const CQuondaDoc& doc, int slot);

// When it comes due: a task that shows its time at that time; one shown by its date
// dateOnlyMinute minutes into its local day (0: the day's first instant, see
// LocalDays::MomentOfDay). Nothing for a task that never comes due, or a moment the calendar
// cannot place.
std::optional<int64_t> DueMoment(const CQuondaDoc& doc, int slot, int dateOnlyMinute,
                                 LocalDays& days);
