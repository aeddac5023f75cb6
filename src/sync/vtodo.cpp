#include "sync/vtodo.h"

#include <libical/ical.h>

#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <thread>

#include "framework/codepage.h"
#include "framework/localzone.h"
#include "store/quondadoc.h"
#include "store/wholetext.h"
#include "sync/contentlines.h"
#include "sync/icalzones.h"
#include "sync/series.h"

namespace {

// Apple's reference date, 2001-01-01 00:00:00 UTC, from which the manual order counts.
constexpr qint64 kAppleEpoch = 978307200;

const char kSortOrder[] = "X-APPLE-SORT-ORDER";
// Our own: an excluded task is a finished one to every other client.
const char kExcluded[] = "X-QUONDA-EXCLUDED";
// Our own: the item time to the second, which a DUE of a date alone cannot carry.
const char kExactTime[] = "X-QUONDA-TIME";
// Our own: a finish time that has no calendar form, in seconds.
const char kExactCompleted[] = "X-QUONDA-COMPLETED";
// A parameter of kExactTime standing without a DUE: the task shows its time.
const char kShowTimeParameter[] = "X-QUONDA-SHOW-TIME";

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// The last instant written as a calendar time: libical writes no year past 3000, and the
// local day of 3000-12-30 23:59:59 UTC is still in 3000 in every zone.
constexpr qint64 kLastCalendarTime = 32535129599;

// Times that do not break down have no calendar form, nor have the last hours before 3001.
bool HasCalendarForm(CTime time) {
    return time.GetTime() >= 0 && time.GetTime() <= kLastCalendarTime;
}

bool IsFinished(int state) {
    return state == TASK_DONE || state == TASK_EXCLUDED;
}

// Days since 1970-01-01 of a day of the proleptic Gregorian calendar.
qint64 DaysFromCivil(qint64 y, int m, int d) {
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool FieldsValid(const icaltimetype& t) {
    return t.year >= 1 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 &&
           t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
           t.second <= 60;
}

// Local calendar fields to an instant, TZ honoured; a time a daylight-saving change skips
// lands after the gap, as mktime places it.
qint64 LocalToInstant(int year, int month, int day, int hour, int minute, int second) {
    // -1, as mktime gave, when the fields name no instant.
    return InstantOfLocal(year, month, day, hour, minute, second).value_or(-1);
}

struct When {
    qint64 seconds = 0;
    bool isDate = false;
    int year = 0, month = 0, day = 0;  // the date of a DATE value
};

// A DATE-TIME or DATE property as an instant: UTC and TZID times exactly (the TZID through the
// object's VTIMEZONE, else libical's own zones), floating times and dates in local time.
std::optional<When> WhenOf(icaltimetype t) {
    if (icaltime_is_null_time(t)) return std::nullopt;
    if (t.is_date) {
        t.hour = t.minute = t.second = 0;
        if (!FieldsValid(t)) return std::nullopt;
        return When{LocalToInstant(t.year, t.month, t.day, 0, 0, 0), true, t.year, t.month, t.day};
    }
    if (!FieldsValid(t)) return std::nullopt;
    if (!t.zone)
        return When{LocalToInstant(t.year, t.month, t.day, t.hour, t.minute, t.second), false};
    icaltimezone* utc = icaltimezone_get_utc_timezone();
    if (t.zone != utc) icaltimezone_convert_time(&t, const_cast<icaltimezone*>(t.zone), utc);
    if (!FieldsValid(t)) return std::nullopt;
    const qint64 seconds =
        DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
    return When{seconds, false};
}

std::optional<When> WhenOf(icalproperty* prop, icalcomponent* todo) {
    if (!prop) return std::nullopt;
    return WhenOf(icalproperty_get_datetime_with_component(prop, todo));
}

// A date of the task as it stands at the series' occurrence still to do.
std::optional<When> WhenOf(icalproperty* prop, icalcomponent* todo,
                           const std::optional<Occurrence>& occurrence) {
    if (!prop || !occurrence) return WhenOf(prop, todo);
    return WhenOf(MovedTo(todo, icalproperty_get_datetime_with_component(prop, todo), *occurrence));
}

// The first X- property of that name (libical keeps them all under one kind).
icalproperty* XProperty(icalcomponent* todo, const char* name) {
    for (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(todo, ICAL_X_PROPERTY)) {
        const char* x = icalproperty_get_x_name(p);
        if (x && qstricmp(x, name) == 0) return p;
    }
    return nullptr;
}

std::optional<qint64> IntegerOf(icalproperty* prop) {
    if (!prop) return std::nullopt;
    const char* text = icalproperty_get_value_as_string(prop);
    if (!text) return std::nullopt;
    bool ok = false;
    const qint64 value = QByteArray(text).trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

bool IsTrue(icalproperty* prop) {
    const char* text = prop ? icalproperty_get_value_as_string(prop) : nullptr;
    return text && qstricmp(QByteArray(text).trimmed().constData(), "TRUE") == 0;
}

// The VTODO read: the master of an object of overrides. Its place among the calendar's VTODOs
// and their number go to `index` and `count`.
icalcomponent* Master(icalcomponent* calendar, size_t* index, size_t* count) {
    icalcomponent* master = nullptr;
    *count = 0;
    for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_VTODO_COMPONENT); c;
         c = icalcomponent_get_next_component(calendar, ICAL_VTODO_COMPONENT)) {
        const bool override = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
        if (!master ||
            (!override && icalcomponent_get_first_property(master, ICAL_RECURRENCEID_PROPERTY))) {
            master = c;
            *index = *count;
        }
        ++*count;
    }
    return master;
}

// The properties an update sets or removes.
const char* const kMapped[] = {"SUMMARY",  "STATUS",        "COMPLETED", "PERCENT-COMPLETE",
                               "DUE",      "DTSTART",       "PRIORITY",  "DTSTAMP",
                               "SEQUENCE", "LAST-MODIFIED", kSortOrder,  kExcluded,
                               kExactTime, kExactCompleted};
constexpr size_t kMappedCount = sizeof kMapped / sizeof kMapped[0];

// Which of them a property name is, in any case; kMappedCount for none.
size_t MappedIndex(const char* name) {
    for (size_t i = 0; i < kMappedCount; ++i) {
        if (qstricmp(name, kMapped[i]) == 0) return i;
    }
    return kMappedCount;
}

// A property's name as libical names it, without the scratch copy its own call makes for
// every property of every object a sync reads.
const char* NameOf(icalproperty* p) {
    const icalproperty_kind kind = icalproperty_isa(p);
    if (kind == ICAL_X_PROPERTY) {
        if (const char* x = icalproperty_get_x_name(p)) return x;
    }
    return icalproperty_kind_to_string(kind);
}

// True when every property an update would change that libical found stands on a line the
// line editor names alike: as many of each name at least (a line libical could not read, the
// editor replaces or removes all the same). Otherwise libical would go on reading a line the
// update never touched.
bool SameProperties(icalcomponent* todo, const std::vector<QByteArray>& names) {
    int lines[kMappedCount] = {};
    for (const QByteArray& name : names) {
        const size_t i = MappedIndex(name.constData());
        if (i < kMappedCount) ++lines[i];
    }
    for (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(todo, ICAL_ANY_PROPERTY)) {
        const char* text = NameOf(p);
        const size_t i = MappedIndex(text ? text : "");
        if (i < kMappedCount && --lines[i] < 0) return false;
    }
    return true;
}

// What the update needs to know beyond the mapped fields.
struct Reading {
    RemoteTask remote;
    bool hasCompletion = false;   // the finish time was written, not derived
    std::optional<qint64> start;  // DTSTART, as an instant
    int sequence = 0;
    // The open override (RECURRENCE-ID) of the series' occurrence shown, by its place among the
    // calendar's VTODOs, when its own date is the one shown.
    std::optional<size_t> overrideShown;
};

std::optional<Reading> Read(const QByteArray& object, CTime arrived, QString* error) {
    const auto fail = [error](const char* why) {
        if (error) *error = QString::fromLatin1(why);
        return std::nullopt;
    };
    // libical reads up to a zero byte; what lies behind one is no iCalendar of ours.
    if (object.contains('\0')) return fail("The object holds a zero byte.");
    // Set once: objects are read on several threads at a time, and the switch is libical's one
    // global.
    static const bool notFatal = (icalerror_set_errors_are_fatal(0), true);
    (void)notFatal;
    const Component calendar(icalparser_parse_string(object.constData()));
    if (!calendar || icalcomponent_isa(calendar.get()) != ICAL_VCALENDAR_COMPONENT)
        return fail("The object is no iCalendar calendar.");
    size_t index = 0;
    size_t count = 0;
    icalcomponent* todo = Master(calendar.get(), &index, &count);
    if (!todo) return fail("The calendar holds no task (VTODO).");
    // Only a task whose lines can be found again is read: an update edits those lines.
    ContentLines lines(object);
    if (!lines.SelectMaster() || lines.MasterIndex() != index || lines.TodoCount() != count ||
        !SameProperties(todo, lines.OwnNames())) {
        return fail("The task's lines cannot be told apart as iCalendar tells them apart.");
    }

    Reading reading;
    RemoteTask& remote = reading.remote;
    Task& task = remote.task;
    if (const char* uid = icalcomponent_get_uid(todo)) remote.uid = uid;

    if (icalproperty* summary = icalcomponent_get_first_property(todo, ICAL_SUMMARY_PROPERTY)) {
        const char* text = icalproperty_get_summary(summary);
        const QString utf16 = QString::fromUtf8(text ? text : "");
        task.text = AnsiFromQString(utf16);
        // What code page 932 cannot hold arrives whole all the same: the ledger keeps it.
        task.wholeText = WholeTextToKeep(utf16, task.text);
        remote.textHeld = task.wholeText.isEmpty();
    }

    icalproperty* lastModified = icalcomponent_get_first_property(todo, ICAL_LASTMODIFIED_PROPERTY);
    if (const std::optional<When> when = WhenOf(lastModified, todo)) {
        remote.hasLastModified = true;
        remote.lastModified = CTime(when->seconds);
    }

    const icalproperty_status status = icalcomponent_get_status(todo);
    if (status == ICAL_STATUS_CANCELLED) {
        task.state = TASK_EXCLUDED;
    } else if (status == ICAL_STATUS_COMPLETED) {
        task.state = IsTrue(XProperty(todo, kExcluded)) ? TASK_EXCLUDED : TASK_DONE;
    }
    // A series shows the occurrence still to do; with none left (its COUNT or UNTIL reached,
    // each occurrence done or taken out) it is done. One ended shows the occurrence it ended
    // at, as the device that ended it does, whatever occurrences other clients finished before.
    std::optional<Occurrence> occurrence;
    remote.repeats = Repeats(todo);
    if (remote.repeats) {
        const std::vector<Occurrence> open = OpenOccurrences(calendar.get(), todo, 1);
        if (open.empty() && !IsFinished(task.state))
            task.state = TASK_DONE;
        else if (!open.empty())
            occurrence = open.front();
    }
    if (IsFinished(task.state)) {
        const std::optional<When> completed =
            WhenOf(icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY), todo);
        const std::optional<qint64> exact = IntegerOf(XProperty(todo, kExactCompleted));
        reading.hasCompletion = true;
        if (completed) {
            task.doneTime = CTime(completed->seconds);
        } else if (exact && !HasCalendarForm(CTime(*exact))) {
            task.doneTime = CTime(*exact);
        } else {
            reading.hasCompletion = false;
            remote.doneTimeMadeUp = true;
            task.doneTime = remote.hasLastModified ? remote.lastModified : arrived;
        }
    }

    // The item time: a DUE makes it a due date, a DTSTART alone a date that is not due. Our own
    // property gives the exact seconds while it still names the same moment (a DATE: the same
    // local day); another client that moved the date wins.
    // An occurrence another client moved on its own (an open override) shows at its own date.
    size_t overrideIndex = 0;
    icalcomponent* own =
        occurrence ? OpenOverride(calendar.get(), todo, *occurrence, &overrideIndex) : nullptr;
    const auto dateOf = [&](icalproperty_kind kind, bool* itsOwn) {
        *itsOwn = false;
        if (own)
            if (icalproperty* date = icalcomponent_get_first_property(own, kind)) {
                *itsOwn = true;
                return WhenOf(date, own);
            }
        return WhenOf(icalcomponent_get_first_property(todo, kind), todo, occurrence);
    };
    bool dueOwn = false, startOwn = false;
    const std::optional<When> due = dateOf(ICAL_DUE_PROPERTY, &dueOwn);
    const std::optional<When> start = dateOf(ICAL_DTSTART_PROPERTY, &startOwn);
    if (due ? dueOwn : startOwn) reading.overrideShown = overrideIndex;
    if (start) reading.start = start->seconds;
    icalproperty* exactProp = XProperty(todo, kExactTime);
    const std::optional<qint64> exact = IntegerOf(exactProp);
    // A time with no calendar form travels in our property alone, whatever DTSTART says.
    const bool exactAlone = !due && exact && !HasCalendarForm(CTime(*exact));
    if (const std::optional<When> date = due ? due : exactAlone ? std::nullopt : start) {
        remote.hasDue = due.has_value();
        remote.hasStart = !due;
        task.showTime = date->isDate ? 0 : 1;
        task.time = CTime(date->seconds);
        remote.timeOfDayMadeUp = date->isDate;
        if (exact) {
            const LocalTimeFields day = CTime(*exact).GetLocalFields();
            const bool agrees = date->isDate ? day.year == date->year && day.month == date->month &&
                                                   day.day == date->day
                                             : *exact == date->seconds;
            if (agrees) {
                task.time = CTime(*exact);
                remote.timeOfDayMadeUp = false;
            }
        }
    } else if (exactAlone) {
        remote.hasDue = true;
        task.time = CTime(*exact);
        const char* show = icalproperty_get_parameter_as_string(exactProp, kShowTimeParameter);
        task.showTime = show && qstricmp(show, "TRUE") == 0 ? 1 : 0;
    } else {
        const std::optional<When> created =
            WhenOf(icalcomponent_get_first_property(todo, ICAL_CREATED_PROPERTY), todo);
        task.time = created ? CTime(created->seconds) : arrived;
    }
    // A date the server calls due is one the user gave, on whichever device.
    task.ledger.due = remote.hasDue;
    reading.sequence = icalcomponent_get_sequence(todo);

    if (icalproperty* priority = icalcomponent_get_first_property(todo, ICAL_PRIORITY_PROPERTY)) {
        const int value = icalproperty_get_priority(priority);
        task.mark = value >= 1 && value <= 4 ? 1 : 0;
    }

    if (const std::optional<qint64> order = IntegerOf(XProperty(todo, kSortOrder))) {
        remote.hasSortOrder = true;
        remote.sortOrder = *order;
    } else {
        // Without CREATED, the time it was written: every device reads the same value from the
        // same copy, where the time it arrived would order it apart on each.
        std::optional<When> created =
            WhenOf(icalcomponent_get_first_property(todo, ICAL_CREATED_PROPERTY), todo);
        if (!created)
            created = WhenOf(icalcomponent_get_first_property(todo, ICAL_DTSTAMP_PROPERTY), todo);
        remote.sortOrder = DefaultSortOrder(created ? CTime(created->seconds) : arrived);
    }
    return reading;
}

// --- Writing: each property made by libical, so that values are escaped and lines folded in
// one place, whether the property goes into a new object or among the lines of an old one.

icaltimetype UtcTime(CTime time) {
    return icaltime_from_timet_with_zone(static_cast<time_t>(time.GetTime()), 0,
                                         icaltimezone_get_utc_timezone());
}

icalproperty* XProp(const char* name, const QByteArray& value) {
    icalproperty* p = icalproperty_new_x(value.constData());
    icalproperty_set_x_name(p, name);
    return p;
}

// A text as a SUMMARY holds it. A TEXT value has one kind of line break and no other control
// characters: CR LF and a lone CR become the line break, the rest spaces.
QString SummaryText(const Task& task) {
    QString utf16 = ShownText(task.text, task.wholeText);
    utf16.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    utf16.replace(QChar('\r'), QChar('\n'));
    for (QChar& c : utf16) {
        if ((c.unicode() < 0x20 && c != '\n' && c != '\t') || c.unicode() == 0x7F) c = ' ';
    }
    return utf16;
}

// The text a task written with `text` reads back with.
CString WrittenText(const Task& task) {
    return AnsiFromQString(SummaryText(task));
}

icalproperty* SummaryOf(const Task& task) {
    return icalproperty_new_summary(SummaryText(task).toUtf8().constData());
}

bool IsKnownState(int state) {
    return state == TASK_OPEN || IsFinished(state);
}

// The first instant a task's date names: its moment, or the start of its local day.
qint64 FirstInstant(const Task& task) {
    if (task.showTime) return task.time.GetTime();
    const LocalTimeFields day = task.time.GetLocalFields();
    return LocalToInstant(day.year, day.month, day.day, 0, 0, 0);
}

// DUE, or DTSTART for a task whose date is no due date: the moment when the task shows its time,
// else its local day; nothing for a time with no calendar form.
icalproperty* DateOf(const Task& task, bool due) {
    if (!HasCalendarForm(task.time)) return nullptr;
    icaltimetype when = UtcTime(task.time);
    if (!task.showTime) {
        const LocalTimeFields local = task.time.GetLocalFields();
        when = icaltime_null_date();
        when.year = local.year;
        when.month = local.month;
        when.day = local.day;
    }
    return due ? icalproperty_new_due(when) : icalproperty_new_dtstart(when);
}

icalproperty* ExactTimeOf(const Task& task) {
    icalproperty* p = XProp(kExactTime, QByteArray::number(task.time.GetTime()));
    if (!HasCalendarForm(task.time) && task.showTime) {
        icalparameter* show = icalparameter_new_x("TRUE");
        icalparameter_set_xname(show, kShowTimeParameter);
        icalproperty_add_parameter(p, show);
    }
    return p;
}

// COMPLETED, or our own property for a finish time with no calendar form.
icalproperty* CompletionOf(const Task& task) {
    if (HasCalendarForm(task.doneTime)) return icalproperty_new_completed(UtcTime(task.doneTime));
    return XProp(kExactCompleted, QByteArray::number(task.doneTime.GetTime()));
}

// libical's lines folded again: at some lengths it folds between the CR and the LF that end a
// line. Unfolded, its lines hold no line break, so each is folded anew at 75 octets, never
// inside a UTF-8 character.
QByteArray Refolded(const char* text) {
    const QByteArray unfolded = QByteArray(text).replace("\r\n ", "");
    QByteArray out;
    out.reserve(unfolded.size() + unfolded.size() / 64 * 3);
    qsizetype start = 0;
    while (start < unfolded.size()) {
        qsizetype end = unfolded.indexOf("\r\n", start);
        if (end < 0) end = unfolded.size();
        qsizetype room = 75;
        qsizetype pos = start;
        while (end - pos > room) {
            qsizetype cut = pos + room;
            while (cut > pos && (static_cast<unsigned char>(unfolded[cut]) & 0xC0) == 0x80) --cut;
            out.append(unfolded.constData() + pos, cut - pos);
            out += "\r\n ";
            pos = cut;
            room = 74;
        }
        out.append(unfolded.constData() + pos, end - pos);
        out += "\r\n";
        start = end + 2;
    }
    return out;
}

// The line of a property, folded, with CRLF; the property is freed.
QByteArray LineOf(icalproperty* p, const QByteArray& lineEnd) {
    char* text = icalproperty_as_ical_string_r(p);
    QByteArray line = Refolded(text);
    icalmemory_free_buffer(text);
    icalproperty_free(p);
    if (lineEnd != "\r\n") line.replace("\r\n", lineEnd);
    return line;
}

// When the task last changed, by the ledger (a field taken from the server carries the
// server's time); now when the ledger does not know. A time ahead of now (a clock set back
// since) is no later than now.
CTime ChangedAt(const Task& task, CTime now) {
    int64_t latest = kUnknownTime;
    for (int64_t t : task.ledger.changed) latest = std::max(latest, t);
    if (latest == kUnknownTime || latest > now.GetTime() || !HasCalendarForm(CTime(latest)))
        return now;
    return CTime(latest);
}

icalcomponent* TodoOf(const NewTask& item, CTime now, bool creation) {
    const Task& task = item.task;
    icalcomponent* todo = icalcomponent_new_vtodo();
    icalcomponent_add_property(todo, icalproperty_new_uid(item.uid.constData()));
    if (HasCalendarForm(now)) {
        icalcomponent_add_property(todo, icalproperty_new_dtstamp(UtcTime(now)));
        if (creation) {
            const int64_t made = task.ledger.created;
            const bool madeKnown =
                made != kUnknownTime && made <= now.GetTime() && HasCalendarForm(CTime(made));
            icalcomponent_add_property(
                todo, icalproperty_new_created(UtcTime(madeKnown ? CTime(made) : now)));
            icalcomponent_add_property(
                todo, icalproperty_new_lastmodified(UtcTime(ChangedAt(task, now))));
        }
    }
    icalcomponent_add_property(todo, SummaryOf(task));
    if (icalproperty* date = DateOf(task, item.due)) icalcomponent_add_property(todo, date);
    icalcomponent_add_property(todo, ExactTimeOf(task));
    if (task.state == TASK_OPEN) {
        icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    } else if (IsFinished(task.state)) {
        icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_COMPLETED));
        icalcomponent_add_property(todo, CompletionOf(task));
        icalcomponent_add_property(todo, icalproperty_new_percentcomplete(100));
        if (task.state == TASK_EXCLUDED) icalcomponent_add_property(todo, XProp(kExcluded, "TRUE"));
    }
    if (task.mark) icalcomponent_add_property(todo, icalproperty_new_priority(1));
    icalcomponent_add_property(todo, XProp(kSortOrder, QByteArray::number(item.sortOrder)));
    return todo;
}

QByteArray Serialised(icalcomponent* component) {
    char* text = icalcomponent_as_ical_string_r(component);
    QByteArray out = Refolded(text);
    icalmemory_free_buffer(text);
    return out;
}

QByteArray CalendarOf(const std::vector<NewTask>& tasks, CTime now, bool creation) {
    const Component calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Quonda//Quonda//JA"));
    QByteArray out = Serialised(calendar.get());
    const QByteArray end = "END:VCALENDAR\r\n";
    out.chop(end.size());
    // One VTODO at a time: libical takes longer per task the more a calendar holds.
    for (const NewTask& task : tasks) {
        const Component todo(TodoOf(task, now, creation));
        out += Serialised(todo.get());
    }
    return out + end;
}

// Read as libical reads an integer: its leading digits, whatever follows.
bool IsMarkingPriority(const QByteArray& value) {
    const int priority = std::atoi(value.constData());
    return priority >= 1 && priority <= 4;
}

bool IsFullPercent(const QByteArray& value) {
    return value.trimmed() == "100";
}

}  // namespace

QByteArray PropertyLine(icalproperty* prop, const QByteArray& lineEnd) {
    return LineOf(prop, lineEnd);
}

QByteArray CalendarText(icalcomponent* calendar) {
    return Serialised(calendar);
}

std::optional<RemoteTask> ReadVTodo(const QByteArray& object, CTime arrived, QString* error) {
    UseIcalZoneData();
    std::optional<Reading> reading = Read(object, arrived, error);
    if (!reading) return std::nullopt;
    return std::move(reading->remote);
}

std::vector<std::optional<RemoteTask>> ReadVTodos(const QList<QByteArray>& objects, CTime arrived) {
    std::vector<std::optional<RemoteTask>> read(size_t(objects.size()));
    const auto readRange = [&](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i)
            read[i] = ReadVTodo(objects[qsizetype(i)], arrived, nullptr);
    };
    // A thread costs about as much as reading a few dozen objects; past four, the C library's
    // lock on the local zone (every date goes through mktime) takes the gain.
    constexpr size_t kPerThread = 256;
    constexpr size_t kMaxThreads = 4;
    // The processors this process may run on, not all the machine has.
    const size_t hardware = size_t(std::max(1, QThread::idealThreadCount()));
    const size_t threads = std::min({hardware, kMaxThreads, read.size() / kPerThread});
    if (threads <= 1) {
        readRange(0, read.size());
        return read;
    }
    UseIcalZoneData();  // once, before the threads
    // libical fills its table of zones at the first look-up of any zone (UTC too) without a
    // lock: two threads looking first at once read the table while the other grows it.
    (void)icaltimezone_get_builtin_timezones();
    (void)icaltimezone_get_utc_timezone();
    std::vector<std::thread> workers;
    std::vector<std::exception_ptr> failed(threads);
    const size_t share = (read.size() + threads - 1) / threads;
    for (size_t t = 1; t < threads; ++t) {
        workers.emplace_back([&, t] {
            try {
                readRange(t * share, std::min(read.size(), (t + 1) * share));
            } catch (...) {
                failed[t] = std::current_exception();
            }
        });
    }
    try {
        readRange(0, share);
    } catch (...) {
        failed[0] = std::current_exception();
    }
    for (std::thread& worker : workers) worker.join();
    for (const std::exception_ptr& e : failed)
        if (e) std::rethrow_exception(e);
    return read;
}

QByteArray UpdateVTodo(const QByteArray& serverCopy, const Task& task, unsigned fields,
                       qint64 sortOrder, CTime now) {
    const std::optional<Reading> reading = Read(serverCopy, now, nullptr);
    ContentLines lines(serverCopy);
    if (!reading || !lines.SelectMaster()) return serverCopy;
    const RemoteTask& remote = reading->remote;
    const Task& old = remote.task;
    const QByteArray end = lines.LineEnd();

    // The text or the date changed: a new revision of the task for other clients (SEQUENCE).
    bool revised = false;
    if ((fields & kSyncText) && ShownText(old.text, old.wholeText) != SummaryText(task)) {
        lines.Set("SUMMARY", LineOf(SummaryOf(task), end));
        revised = true;
    }

    bool completionWritten = false;
    if ((fields & kSyncState) && old.state != task.state) {
        if (task.state == TASK_OPEN) {
            lines.Set("STATUS", LineOf(icalproperty_new_status(ICAL_STATUS_NEEDSACTION), end));
            lines.Remove("COMPLETED");
            lines.Remove(kExactCompleted);
            lines.Remove("PERCENT-COMPLETE", IsFullPercent);
            lines.Remove(kExcluded);
        } else if (IsFinished(task.state)) {
            lines.Set("STATUS", LineOf(icalproperty_new_status(ICAL_STATUS_COMPLETED), end));
            lines.Set("PERCENT-COMPLETE", LineOf(icalproperty_new_percentcomplete(100), end));
            if (task.state == TASK_EXCLUDED) {
                lines.Set(kExcluded, LineOf(XProp(kExcluded, "TRUE"), end));
            } else {
                lines.Remove(kExcluded);
            }
            // A task finished here gets its finish time even when only its state travels.
            completionWritten = !IsFinished(old.state) || !reading->hasCompletion;
        }
    }
    const int state = (fields & kSyncState) ? task.state : old.state;
    if ((fields & kSyncDoneTime) && IsFinished(state) &&
        (!reading->hasCompletion || old.doneTime != task.doneTime)) {
        completionWritten = true;
    }
    if (completionWritten && IsFinished(state)) {
        if (HasCalendarForm(task.doneTime)) {
            lines.Set("COMPLETED", LineOf(CompletionOf(task), end));
            lines.Remove(kExactCompleted);
        } else {
            lines.Remove("COMPLETED");
            lines.Set(kExactCompleted, LineOf(CompletionOf(task), end));
        }
    }

    const bool due = task.ledger.due || !HasCalendarForm(task.time);
    QByteArray overrideDate;  // the override's date property to set, by name
    if ((fields & kSyncTime) &&
        !((remote.hasDue || remote.hasStart) && old.time == task.time &&
          (old.showTime != 0) == (task.showTime != 0) && remote.hasDue == due)) {
        // A due date is DUE; any other date DTSTART, the start other clients show it from.
        if (reading->overrideShown) {
            // The date shown is its occurrence's own, in an override: the move is that
            // occurrence's, and the series stays where it is.
            overrideDate = due ? "DUE" : "DTSTART";
        } else if (icalproperty* date = DateOf(task, due)) {
            if (due) {
                lines.Set("DUE", LineOf(date, end));
                // DUE comes after DTSTART: a start on or after the new due date (the date
                // itself, written while it was no due date) goes, but never a series' own.
                if (reading->start && *reading->start >= FirstInstant(task) && !remote.repeats)
                    lines.Remove("DTSTART");
            } else {
                lines.Set("DTSTART", LineOf(date, end));
                lines.Remove("DUE");
            }
        } else {
            lines.Remove("DUE");
        }
        lines.Set(kExactTime, LineOf(ExactTimeOf(task), end));
        revised = true;
    }

    if ((fields & kSyncMark) && (old.mark != 0) != (task.mark != 0)) {
        if (task.mark) {
            lines.Set("PRIORITY", LineOf(icalproperty_new_priority(1), end));
        } else {
            lines.Remove("PRIORITY", IsMarkingPriority);
        }
    }

    if ((fields & kSyncSortOrder) && !(remote.hasSortOrder && remote.sortOrder == sortOrder))
        lines.Set(kSortOrder, LineOf(XProp(kSortOrder, QByteArray::number(sortOrder)), end));

    if (revised)
        lines.Set("SEQUENCE",
                  LineOf(icalproperty_new_sequence(std::max(0, reading->sequence) + 1), end));
    if (HasCalendarForm(now)) {
        // When the task changed, not when it was sent: the later change wins on every device.
        lines.Set("LAST-MODIFIED",
                  LineOf(icalproperty_new_lastmodified(UtcTime(ChangedAt(task, now))), end));
        lines.Set("DTSTAMP", LineOf(icalproperty_new_dtstamp(UtcTime(now)), end));
    }
    // A damaged object can still hide a line from one reader or the other: what does not read
    // back as written is not sent.
    QByteArray updated = lines.ToBytes();
    if (!overrideDate.isEmpty()) {
        ContentLines own(updated);
        icalproperty* date = DateOf(task, due);
        if (!date) return QByteArray();
        if (!own.SelectTodo(*reading->overrideShown)) {
            icalproperty_free(date);
            return QByteArray();
        }
        own.Set(overrideDate, LineOf(date, own.LineEnd()));
        updated = own.ToBytes();
    }
    const std::optional<Reading> back = Read(updated, now, nullptr);
    if (!back || back->remote.uid != remote.uid) return QByteArray();
    const Task& got = back->remote.task;
    const bool same =
        (!(fields & kSyncText) ||
         (got.text == WrittenText(task) && got.wholeText == WholeTextToKeep(SummaryText(task)))) &&
        (!(fields & kSyncState) || got.state == task.state || !IsKnownState(task.state)) &&
        (!(fields & kSyncMark) || (got.mark != 0) == (task.mark != 0)) &&
        (!(fields & kSyncTime) ||
         (got.time == task.time && (got.showTime != 0) == (task.showTime != 0) &&
          got.ledger.due == due)) &&
        (!(fields & kSyncDoneTime) || !IsFinished(got.state) || got.doneTime == task.doneTime) &&
        (!(fields & kSyncSortOrder) || back->remote.sortOrder == sortOrder);
    return same ? updated : QByteArray();
}

QByteArray WithNewUid(const QByteArray& object, const QByteArray& uid) {
    ContentLines lines(object);
    if (!lines.SelectMaster()) return QByteArray();
    lines.SetInEveryTodo("UID", LineOf(icalproperty_new_uid(uid.constData()), lines.LineEnd()));
    const QByteArray copy = lines.ToBytes();
    UseIcalZoneData();
    const std::optional<Reading> back = Read(copy, CTime(), nullptr);
    return back && back->remote.uid == uid ? copy : QByteArray();
}

QByteArray NewVTodo(const QByteArray& uid, const Task& task, qint64 sortOrder, CTime now) {
    return CalendarOf({NewTask{uid, task, sortOrder, task.ledger.due}}, now, true);
}

QByteArray NewVCalendar(const std::vector<NewTask>& tasks, CTime now) {
    return CalendarOf(tasks, now, false);
}

qint64 DefaultSortOrder(CTime created) {
    return created.GetTime() - kAppleEpoch;
}
