// A task as an iCalendar VTODO (RFC 5545), read and written through libical: the one place that
// knows how a task's fields map onto properties, for the sync and the iCalendar export alike.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

#include "framework/ctime.h"
#include "store/task.h"
#include "sync/syncfield.h"

// What the sync reads out of one calendar object resource.
struct RemoteTask {
    QByteArray uid;
    Task task;              // the mapped fields; the ledger part only says whether it is due
    bool hasDue = false;    // a DUE: the item time is a due date
    bool hasStart = false;  // no DUE but a DTSTART: the item time is a date that is not due
    // Neither: task.time was made up (CREATED, else the arrival). A DATE without our exact
    // seconds: its time of day was made up (midnight).
    bool timeOfDayMadeUp = false;
    // Finished without a COMPLETED of its own (nor our exact seconds): task.doneTime was made up
    // (LAST-MODIFIED, else the arrival).
    bool doneTimeMadeUp = false;
    // false: SUMMARY holds characters code page 932 cannot; task.text is its code-page form and
    // task.wholeText the SUMMARY whole.
    bool textHeld = true;
    bool hasSortOrder = false;  // the manual order property was present
    // Without the property, the order the common clients give such a task: its CREATED (else
    // the arrival) in seconds since 2001-01-01 UTC.
    qint64 sortOrder = 0;
    bool hasLastModified = false;
    CTime lastModified;
    // A series (RRULE, RDATE): task holds its occurrence still to do, or reads as finished when
    // none is left.
    bool repeats = false;
};

// nullopt (with *error set) for an object that is not iCalendar or holds no VTODO; an object of
// several VTODOs with one UID (recurrence overrides) reads its master.
std::optional<RemoteTask> ReadVTodo(const QByteArray& object, CTime arrived, QString* error);
// ReadVTodo of each object, in order; nullopt for one it refuses. Thousands are read on a few
// threads at once: each object is read alone, and libical keeps its scratch space per thread.
std::vector<std::optional<RemoteTask>> ReadVTodos(const QList<QByteArray>& objects, CTime arrived);

// The server's own copy with only the named fields set from `task`, LAST-MODIFIED and DTSTAMP
// set to now; every other property, parameter, component (VALARM, VTIMEZONE, other VTODOs) and
// the order of the lines kept byte for byte. A field whose properties already read as `task`
// has is left as it is. A copy that ReadVTodo refuses comes back unchanged; an empty result
// means the copy is too damaged to change so that it reads as `task`, and nothing is to be sent.
QByteArray UpdateVTodo(const QByteArray& serverCopy, const Task& task, unsigned fields,
                       qint64 sortOrder, CTime now);

// An object sent again as an item of its own: every VTODO of it (a series' overrides too) under
// uid, every other line as it stands. Empty when it would not read back under uid.
QByteArray WithNewUid(const QByteArray& object, const QByteArray& uid);

// A new object for a task made here.
QByteArray NewVTodo(const QByteArray& uid, const Task& task, qint64 sortOrder, CTime now);

// One calendar of many new VTODOs, in the order given (the iCalendar export).
struct NewTask {
    QByteArray uid;
    Task task;
    qint64 sortOrder = 0;
    bool due = true;  // false: the task's date is no due date and goes as DTSTART
};
QByteArray NewVCalendar(const std::vector<NewTask>& tasks, CTime now);

// The manual order property's value of a task made at `created`, as the common clients derive it
// for a task that has none.
qint64 DefaultSortOrder(CTime created);
