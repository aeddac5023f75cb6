// Repeating tasks (RRULE, RDATE): a series is one task to do at a time, its first occurrence not
// yet done. The reader asks which one that is; a finish here moves the series on to the next and
// keeps the occurrence done as a finished task of its own.
#pragma once

#include <libical/ical.h>

#include <QByteArray>
#include <vector>

#include "framework/ctime.h"
#include "store/task.h"
#include "sync/syncfield.h"

// One occurrence of a series: its start as the series' base (DTSTART, else DUE) writes it, in
// the base's own zone or as a date, and how many of the first rule's own instances come before
// it (what a COUNT has used up once the series starts there).
struct Occurrence {
    icaltimetype start;
    int ruleIndex = 0;
    bool fromRule = true;  // false: an RDATE alone names it, no rule
};

// The writer's own forms (vtodo.cpp): a property's content line, folded, with `lineEnd` (the
// property is freed), and a whole calendar's text.
QByteArray PropertyLine(icalproperty* prop, const QByteArray& lineEnd);
QByteArray CalendarText(icalcomponent* calendar);

// The master repeats: it has an RRULE or an RDATE, and a DTSTART or DUE to count them from.
bool Repeats(icalcomponent* master);

// The series' first `wanted` occurrences still to do, in order: the base itself, the instances
// of each RRULE and the RDATEs, less the EXDATEs and the occurrences an override of the calendar
// (RECURRENCE-ID) finished or cancelled. Fewer when the series ends (COUNT, UNTIL) before.
std::vector<Occurrence> OpenOccurrences(icalcomponent* calendar, icalcomponent* master,
                                        size_t wanted);

// The override (RECURRENCE-ID) of `occurrence` in `calendar` that is still open, its place
// among the calendar's VTODOs in `index`; null when none is (one finished passes it).
icalcomponent* OpenOverride(icalcomponent* calendar, icalcomponent* master,
                            const Occurrence& occurrence, size_t* index = nullptr);

// A time of the master (its DUE, say) moved with the base to `occurrence`: the same distance
// after it on the clock of the base's zone, in the time's own zone or as a date.
icaltimetype MovedTo(icalcomponent* master, const icaltimetype& time, const Occurrence& occurrence);

// The series in `serverCopy` moved past the occurrence now to do, onto the next: DTSTART and DUE
// moved alike (zone and DATE kept), a COUNT lessened by what the move passed (when only an RDATE
// names the next, the rule would count from a day it does not keep, and a series of several
// rules would change what each takes from its start: an EXDATE passes the one done instead),
// SEQUENCE raised,
// LAST-MODIFIED and DTSTAMP now; overrides and every other line kept as they stand. Empty when
// no occurrence follows (the series ends with this one) or the copy cannot be changed so.
QByteArray MoveSeriesOn(const QByteArray& serverCopy, CTime now);

// Whether `later` is an occurrence that follows `earlier` in the rhythm of the series in
// `object` (its rules and RDATEs, COUNT and UNTIL aside), `earlier` being one itself or the
// occurrence the series now shows: the series only moved on between the two. Both are shown
// dates (DUE, else DTSTART) as a task holds them.
bool FollowsInSeries(const QByteArray& object, CTime earlier, CTime later);

// `serverCopy` moved on (MoveSeriesOn) as often as it takes to show `time` and `showTime` (a
// time, not a date alone); as it stands when it shows them already. Empty when no occurrence
// of it shows that.
QByteArray MoveSeriesOnTo(const QByteArray& serverCopy, CTime time, bool showTime, CTime now);

// The occurrence of `serverCopy` now to do, as a task of its own named `uid` and finished as
// `done` says (COMPLETED, its finish time): the master's properties without its recurrence, its
// dates at the occurrence, no alarms. Empty when the copy holds no series.
QByteArray FinishedOccurrence(const QByteArray& serverCopy, const QByteArray& uid, const Task& done,
                              qint64 sortOrder, CTime now);
