/*
 * Checks a task mapping to and from iCalendar by running literal objects through it. Reading cases
 * start from what a bare task reads as, state only their differences and compare one-line
 * renderings. Writing cases read a server's copy, change the resulting task, write it back and
 * compare content lines as multisets, so that another client's lines, folds and zones are seen to
 * survive; the result is then read again. Expected local times depend on the zone set through
 * ScopedTimeZone, and the two fixed moments kArrived and kNow keep times made up on reading apart
 * from stamps made on writing.
 */
#include "sync/vtodo.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <algorithm>
#include <ctime>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "framework/codepage.h"
#include "store/quondadoc.h"
#include "store/taskcompare.h"
#include "store/wholetext.h"
#include "support/scoped_timezone.h"
#include "support/whole_texts.h"

namespace {

// An instant from UTC calendar fields.
CTime Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    // Without Qt::UTC the fields would be taken in the zone a test has set: under Asia/Tokyo,
    // 2024-01-05 09:00 would come out nine hours early, at midnight UTC.
    const QDateTime at(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
    return CTime(static_cast<int64_t>(at.toSecsSinceEpoch()));
}

// Task::text holds code page bytes while the literals here are UTF-8, so expected texts go through
// the same conversion as real ones. A case about a character the code page lacks spells out the
// "?" that takes its place.
CString Sjis(const char* utf8) {
    return AnsiFromQString(QString::fromUtf8(utf8));
}

// Content lines joined with CRLF; a line may hold its own folds ("\r\n ").
QByteArray Ics(std::initializer_list<const char*> lines) {
    // The last line gets its CRLF too. Each line is taken as a C string and ends at its first zero
    // byte, so an object that must contain one is made by replacing bytes afterwards.
    QByteArray out;
    for (const char* line : lines) out += QByteArray(line) + "\r\n";
    return out;
}

// One VTODO in a calendar, with the case's lines after the fixed ones. The DTSTAMP here and the
// sort order in Plain() belong together: the default order is derived from it when there is no
// CREATED, so a change to one needs the same change in the other.
QByteArray Calendar(std::initializer_list<const char*> todoLines) {
    return Ics({"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Test//Test//EN", "BEGIN:VTODO",
                "UID:u-1", "DTSTAMP:20240101T000000Z"}) +
           Ics(todoLines) + Ics({"END:VTODO", "END:VCALENDAR"});
}

// A remote task in one line, so that a failing case shows every field at once.
std::string Show(const RemoteTask& r) {
    // Values that were not in the object as such are tagged, as with "(derived)" or "(day)", so
    // two tasks with equal times still differ when one time was made up. The mark and showTime are
    // reduced to 0 or 1, which makes any nonzero value equal. The uid, the modification time and
    // doneTimeMadeUp are not rendered and need comparisons of their own.
    const Task& t = r.task;
    return "text=" + QStringFromAnsi(t.text).toStdString() + (r.textHeld ? "" : " (lossy)") +
           (t.wholeText.isEmpty() ? "" : " whole=" + t.wholeText.toStdString()) +
           " state=" + std::to_string(t.state) + " done=" + std::to_string(t.doneTime.GetTime()) +
           " mark=" + std::to_string(t.mark != 0) + " show=" + std::to_string(t.showTime != 0) +
           " time=" + std::to_string(t.time.GetTime()) +
           (r.hasDue     ? ""
            : r.hasStart ? " (start)"
                         : " (derived)") +
           (r.timeOfDayMadeUp ? " (day)" : "") + (t.ledger.due ? " due" : "") +
           " order=" + std::to_string(r.sortOrder) + (r.hasSortOrder ? "" : " (derived)");
}

// The moment handed to the reader as the object's arrival. It shows up in a result where the
// object gives no time to use, for instance as the finish time of a completed task with neither
// COMPLETED nor LAST-MODIFIED.
constexpr CTime kArrived(1735689600);  // 2025-01-01 00:00:00 UTC

// What a remote task without the case's properties reads as.
RemoteTask Plain() {
    // The baseline is open, unmarked, without a shown time, and has neither due date nor start.
    // The cases change it in place, so they state just what their own lines bring about.
    RemoteTask r;
    r.uid = "u-1";
    // DTSTAMP decides the order but not the date: with no DUE, DTSTART, CREATED or time property
    // of ours, the task's time is the arrival.
    r.task.time = kArrived;
    // Without CREATED, the order is that of its DTSTAMP, alike on every device.
    r.sortOrder = DefaultSortOrder(CTime(1704067200));  // 2024-01-01 00:00:00 UTC
    return r;
}

// One object and its expected reading. The expectation is a function on the baseline rather than a
// full task, so a new field in RemoteTask needs a change in Plain() at most, not in every case.
struct ReadCase {
    // Also becomes the last part of the test's name, so it must be unique within the suite and
    // keep to letters, digits and underscores, as GoogleTest demands.
    const char* name;
    QByteArray object;
    std::function<void(RemoteTask&)> expect;  // changes Plain() into what the case reads as
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. Without it a failing parameter would be printed as a dump of its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class VtodoRead : public ::testing::TestWithParam<ReadCase> {
protected:
    // Set before the test body runs, since dates and floating times are resolved in the local zone
    // while reading. Tokyo is nine hours ahead of UTC with no summer time, so local midnight of 5
    // January is 15:00 UTC on the 4th.
    ScopedTimeZone tz{"Asia/Tokyo"};
};

// Reads the case's object, applies its expectation to the baseline and compares the two. Show
// covers the mapped fields in one comparison; the fields it leaves out follow one by one.
TEST_P(VtodoRead, GivesTheMappedFields) {
    const ReadCase& c = GetParam();
    QString error;
    const std::optional<RemoteTask> read = ReadVTodo(c.object, kArrived, &error);
    // An ASSERT, because the lines below dereference the result; the reader's own message explains
    // the refusal.
    ASSERT_TRUE(read) << error.toStdString();
    RemoteTask expected = Plain();
    c.expect(expected);
    // The ledger's due flag must agree with hasDue in every case, so it is derived here and the
    // cases set hasDue alone. A task dated by DTSTART or CREATED is thereby expected not to be
    // due.
    expected.task.ledger.due = expected.hasDue;
    EXPECT_EQ(Show(*read), Show(expected));
    EXPECT_EQ(read->uid, expected.uid);
    EXPECT_EQ(read->hasLastModified, expected.hasLastModified);
    EXPECT_EQ(read->lastModified, expected.lastModified);
    // Tells a finish time that stood in COMPLETED from one filled in from LAST-MODIFIED or the
    // arrival, which the time itself cannot show.
    EXPECT_EQ(read->doneTimeMadeUp, expected.doneTimeMadeUp);
}

// A zone of the object's own, five and a half hours east of UTC.
const char kOwnZone[] =
    "BEGIN:VTIMEZONE\r\nTZID:Own/Zone\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
    "TZOFFSETFROM:+0530\r\nTZOFFSETTO:+0530\r\nEND:STANDARD\r\nEND:VTIMEZONE";

// The cases go from text through state, dates, mark and order to the shape of the object. For
// dates they fix a precedence: DUE, then DTSTART, then CREATED, then the arrival. X-QUONDA-TIME
// refines a plain date with the exact second, as long as that second still falls on the date.
INSTANTIATE_TEST_SUITE_P(
    Cases, VtodoRead,
    ::testing::Values(
        ReadCase{"SummaryInCodePage932",
                 Calendar({"SUMMARY:牛乳\\, パン\\; 卵\\\\ ①", "DTSTART:20240105T090000Z"}),
                 [](RemoteTask& r) {
                     // The backslash escapes of the object are undone: a comma, a semicolon and a
                     // backslash each lose the one before them. The circled digit has a place in
                     // code page 932, so the text counts as held.
                     r.task.text = Sjis("牛乳, パン; 卵\\ ①");
                     r.task.time = Utc(2024, 1, 5, 9);
                     r.task.showTime = 1;
                     r.hasStart = true;
                 }},
        ReadCase{"SummaryBeyondCodePage932ArrivesWholeBesideItsCodePageForm",
                 Calendar({"SUMMARY:祝🎉 done"}),
                 [](RemoteTask& r) {
                     // The party symbol is one character but two UTF-16 units, and still becomes a
                     // single question mark. The code page form and the whole text are both kept,
                     // with textHeld false to say that the first is not the full text.
                     r.task.text = Sjis("祝? done");
                     r.task.wholeText = QStringLiteral("祝🎉 done");
                     r.textHeld = false;
                 }},
        ReadCase{"InProcessIsOpen", Calendar({"STATUS:IN-PROCESS", "COMPLETED:20240101T000000Z"}),
                 [](RemoteTask&) {}},
        ReadCase{"NeedsActionIsOpen", Calendar({"STATUS:NEEDS-ACTION"}), [](RemoteTask&) {}},
        ReadCase{"CompletedTakesItsFinishTime",
                 Calendar({"STATUS:COMPLETED", "COMPLETED:20240107T081500Z",
                           "LAST-MODIFIED:20240108T000000Z"}),
                 [](RemoteTask& r) {
                     // COMPLETED wins over the later LAST-MODIFIED, and doneTimeMadeUp stays
                     // false. LAST-MODIFIED is reported in its own fields.
                     r.task.state = TASK_DONE;
                     r.task.doneTime = Utc(2024, 1, 7, 8, 15);
                     r.hasLastModified = true;
                     r.lastModified = Utc(2024, 1, 8);
                 }},
        ReadCase{"CompletedWithoutFinishTimeTakesLastModified",
                 Calendar({"STATUS:COMPLETED", "LAST-MODIFIED:20240108T000000Z"}),
                 [](RemoteTask& r) {
                     r.task.state = TASK_DONE;
                     r.task.doneTime = Utc(2024, 1, 8);
                     // The finish time is now a guess from the last change, and the flag says so.
                     // The completed case with COMPLETED present leaves it false.
                     r.doneTimeMadeUp = true;
                     r.hasLastModified = true;
                     r.lastModified = Utc(2024, 1, 8);
                 }},
        ReadCase{"CompletedWithNothingTakesTheArrival", Calendar({"STATUS:COMPLETED"}),
                 [](RemoteTask& r) {
                     r.task.state = TASK_DONE;
                     r.task.doneTime = kArrived;
                     r.doneTimeMadeUp = true;
                 }},
        ReadCase{
            "CompletedAndOurMarkIsExcluded",
            Calendar({"STATUS:COMPLETED", "COMPLETED:20240107T000000Z", "X-QUONDA-EXCLUDED:TRUE"}),
            [](RemoteTask& r) {
                // The exclusion property refines a finished status. On its own it does nothing:
                // the next case has it on a task that needs action, and that task reads as open.
                r.task.state = TASK_EXCLUDED;
                r.task.doneTime = Utc(2024, 1, 7);
            }},
        ReadCase{"OurMarkOnAReopenedTaskIsOpen",
                 Calendar({"STATUS:NEEDS-ACTION", "X-QUONDA-EXCLUDED:TRUE"}), [](RemoteTask&) {}},
        ReadCase{"CancelledIsExcluded",
                 Calendar({"STATUS:CANCELLED", "LAST-MODIFIED:20240108T000000Z"}),
                 [](RemoteTask& r) {
                     // A cancelled task has no finished counterpart, so it reads as excluded
                     // without our property. Its finish time follows the same fallback as a
                     // completed task's: LAST-MODIFIED here, marked as made up.
                     r.task.state = TASK_EXCLUDED;
                     r.task.doneTime = Utc(2024, 1, 8);
                     r.doneTimeMadeUp = true;
                     r.hasLastModified = true;
                     r.lastModified = Utc(2024, 1, 8);
                 }},
        ReadCase{"DueDateTimeShowsTheTime", Calendar({"DUE:20240105T090307Z"}),
                 [](RemoteTask& r) {
                     r.task.time = Utc(2024, 1, 5, 9, 3, 7);
                     // A DUE with a time of day turns the display of the time on; one that is a
                     // plain date leaves it off, as in the cases after this.
                     r.task.showTime = 1;
                     r.hasDue = true;
                 }},
        ReadCase{"DueDateIsTheLocalMidnight", Calendar({"DUE;VALUE=DATE:20240105"}),
                 [](RemoteTask& r) {
                     // Midnight of 5 January in Tokyo is 15:00 UTC on 4 January. The date carries
                     // no time of day, hence timeOfDayMadeUp.
                     r.task.time = Utc(2024, 1, 4, 15);
                     r.hasDue = true;
                     r.timeOfDayMadeUp = true;
                 }},
        ReadCase{"DueDateTakesOurSecondsOnItsDay",
                 Calendar({"DUE;VALUE=DATE:20240105", "X-QUONDA-TIME:1704465727"}),
                 [](RemoteTask& r) {
                     // The stored second lies on 5 January in Tokyo, the same day as DUE, so it is
                     // taken as the exact time and nothing is made up. The comparison is by local
                     // day: the UTC clock shows 14:42:07.
                     r.task.time = CTime(1704465727);  // 2024-01-05 23:42:07 in Tokyo
                     r.hasDue = true;
                 }},
        ReadCase{"DueDateMovedElsewhereWinsOverOurSeconds",
                 Calendar({"DUE;VALUE=DATE:20240106", "X-QUONDA-TIME:1704465727"}),
                 [](RemoteTask& r) {
                     // The stored second is still on the 5th while DUE says the 6th, so another
                     // client has moved the task. The stale second is dropped and the time is
                     // midnight of the 6th in Tokyo, 15:00 UTC on the 5th.
                     r.task.time = Utc(2024, 1, 5, 15);
                     r.hasDue = true;
                     r.timeOfDayMadeUp = true;
                 }},
        ReadCase{"DueDateTimeMovedElsewhereWinsOverOurSeconds",
                 Calendar({"DUE:20240105T090308Z", "X-QUONDA-TIME:1704445387"}),
                 [](RemoteTask& r) {
                     // The property holds 09:03:07 UTC and DUE 09:03:08. A difference of one
                     // second is enough for DUE to win.
                     r.task.time = Utc(2024, 1, 5, 9, 3, 8);
                     r.task.showTime = 1;
                     r.hasDue = true;
                 }},
        ReadCase{"DueInTheObjectsOwnZone",
                 QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//T//T//EN\r\n") + kOwnZone +
                     "\r\nBEGIN:VTODO\r\nUID:u-1\r\nDUE;TZID=Own/Zone:20240105T100000\r\n"
                     "END:VTODO\r\nEND:VCALENDAR\r\n",
                 [](RemoteTask& r) {
                     r.sortOrder = DefaultSortOrder(kArrived);  // nor DTSTAMP
                     // Ten o'clock at five and a half hours east is 04:30 UTC. The zone's name
                     // exists only in this object's VTIMEZONE, so the right answer shows that the
                     // definition was used.
                     r.task.time = Utc(2024, 1, 5, 4, 30);
                     r.task.showTime = 1;
                     r.hasDue = true;
                 }},
        ReadCase{"DueInABuiltInZoneWithoutVtimezone",
                 Calendar({"DUE;TZID=Asia/Kolkata:20240105T100000"}),
                 [](RemoteTask& r) {
                     // The same 04:30 UTC as before, but the object defines no zone: the TZID is
                     // looked up by its name.
                     r.task.time = Utc(2024, 1, 5, 4, 30);
                     r.task.showTime = 1;
                     r.hasDue = true;
                 }},
        ReadCase{"FloatingDueIsLocalTime", Calendar({"DUE:20240105T100000"}),
                 [](RemoteTask& r) {
                     // A time with neither Z nor TZID belongs to no zone and is read in the local
                     // one: 10:00 in Tokyo is 01:00 UTC.
                     r.task.time = Utc(2024, 1, 5, 1);
                     r.task.showTime = 1;
                     r.hasDue = true;
                 }},
        // A DTSTART alone is a date that is no due date; a DUE makes one due.
        ReadCase{"WithoutDueTakesDtstart",
                 Calendar({"DTSTART:20240105T100000Z", "CREATED:20240101T000000Z",
                           "X-QUONDA-TIME:1704465727"}),
                 [](RemoteTask& r) {
                     // DTSTART has a time of day here, and the second in our property, 14:42:07
                     // UTC, is not that time, so it is ignored.
                     r.task.time = Utc(2024, 1, 5, 10);
                     r.task.showTime = 1;
                     r.hasStart = true;
                     r.sortOrder = DefaultSortOrder(Utc(2024, 1, 1));
                 }},
        ReadCase{"DtstartDateTakesOurSecondsOfThatDay",
                 Calendar({"DTSTART;VALUE=DATE:20240105", "X-QUONDA-TIME:1704465727"}),
                 [](RemoteTask& r) {
                     // As with a DUE date, the second counts when it lies on the date's local day.
                     // The result is a start, so the task is dated without being due.
                     r.task.time = CTime(1704465727);
                     r.hasStart = true;
                 }},
        ReadCase{"DateAloneIsItsMidnightWithTheTimeOfDayMadeUp",
                 Calendar({"DTSTART;VALUE=DATE:20240105"}),
                 [](RemoteTask& r) {
                     r.task.time = CTime(1704380400);  // 2024-01-05 00:00 JST
                     r.hasStart = true;
                     r.timeOfDayMadeUp = true;
                 }},
        ReadCase{"DueWithDtstartIsDue",
                 Calendar({"DTSTART:20240101T100000Z", "DUE:20240105T100000Z"}),
                 [](RemoteTask& r) {
                     // With both present the DUE supplies the time, and hasStart stays false
                     // although the object has a DTSTART: the flag says where the date came from.
                     r.task.time = Utc(2024, 1, 5, 10);
                     r.task.showTime = 1;
                     r.hasDue = true;
                 }},
        ReadCase{"WithoutDueOrDtstartTakesCreated", Calendar({"CREATED:20240101T000000Z"}),
                 [](RemoteTask& r) {
                     // CREATED gives both the time and the order. It is no date that somebody set
                     // for the task, so neither hasDue nor hasStart is raised and the time is not
                     // shown.
                     r.task.time = Utc(2024, 1, 1);
                     r.sortOrder = DefaultSortOrder(Utc(2024, 1, 1));
                 }},
        ReadCase{"TimeWithoutCalendarFormTravelsInOurProperty",
                 Calendar({"X-QUONDA-TIME;X-QUONDA-SHOW-TIME=TRUE:-5"}),
                 [](RemoteTask& r) {
                     // Five seconds before the epoch has no calendar form, so there is no DUE
                     // beside the property. The property alone makes the task due, and its
                     // parameter carries the flag that a DUE with a time of day would otherwise
                     // express.
                     r.task.time = CTime(-5);
                     r.task.showTime = 1;
                     r.hasDue = true;
                 }},
        ReadCase{"PriorityOneToFourIsMarked", Calendar({"PRIORITY:4"}),
                 [](RemoteTask& r) { r.task.mark = 1; }},
        ReadCase{"PriorityFiveIsNotMarked", Calendar({"PRIORITY:5"}), [](RemoteTask&) {}},
        ReadCase{"PriorityZeroIsNotMarked", Calendar({"PRIORITY:0"}), [](RemoteTask&) {}},
        ReadCase{"ManualOrder", Calendar({"X-APPLE-SORT-ORDER:-42"}),
                 [](RemoteTask& r) {
                     // An order given by the object is taken as it is, negative values included,
                     // and replaces the one derived from DTSTAMP.
                     r.sortOrder = -42;
                     r.hasSortOrder = true;
                 }},
        ReadCase{
            "OverridesReadTheirMaster",
            Ics({"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//T//T//EN", "BEGIN:VTODO", "UID:u-1",
                 "RECURRENCE-ID:20240108T000000Z", "SUMMARY:override", "END:VTODO", "BEGIN:VTODO",
                 "UID:u-1", "SUMMARY:master", "RRULE:FREQ=WEEKLY", "END:VTODO", "END:VCALENDAR"}),
            [](RemoteTask& r) {
                // The override stands first in the object, so taking the first VTODO would give
                // the wrong text. The master is the one without a RECURRENCE-ID.
                r.task.text = "master";
                r.sortOrder = DefaultSortOrder(kArrived);  // nor DTSTAMP
            }},
        ReadCase{"FoldedLinesAndLineFeedsAlone",
                 QByteArray("BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VTODO\nUID:u-1\nSUMMARY:fol\n"
                            " ded\n\tagain\nEND:VTODO\nEND:VCALENDAR\n"),
                 [](RemoteTask& r) {
                     // A fold is the line end plus exactly one space or tab after it, and both
                     // vanish: "fol", "ded" and "again" join without a gap. Bare line feeds count
                     // as line ends.
                     r.task.text = "foldedagain";
                     r.sortOrder = DefaultSortOrder(kArrived);  // nor DTSTAMP
                 }}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// A refusal has to come with a message, since the caller has nothing else to report.
TEST(VtodoRead, RefusesWhatHoldsNoTask) {
    // The zero byte needs the explicit length of 10, eight for "SUMMARY:" plus the zero and the
    // "a"; as a C string it would end after the colon and the case would test an empty summary.
    const struct {
        const char* name;
        QByteArray object;
    } cases[] = {
        {"not iCalendar", "hello\r\n"},
        {"empty", ""},
        {"an event only", Ics({"BEGIN:VCALENDAR", "VERSION:2.0", "BEGIN:VEVENT", "UID:e",
                               "END:VEVENT", "END:VCALENDAR"})},
        {"a task outside a calendar", Ics({"BEGIN:VTODO", "UID:t", "END:VTODO"})},
        {"a zero byte",
         Calendar({"SUMMARY:a"}).replace("SUMMARY:a", QByteArray("SUMMARY:\0a", 10))},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(ReadVTodo(c.object, kArrived, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

// Thousands at once are read on threads: each comes back where it stood, as it reads alone,
// whatever its neighbours are (zones, texts the code page cannot hold, objects refused).
TEST(VtodoRead, ManyAtOnceReadAsEachAlone) {
    ScopedTimeZone tz{"Asia/Tokyo"};
    QList<QByteArray> objects;
    // The kinds alternate by i % 5, so neighbours differ and a result in the wrong place is likely
    // to show. With 3001 objects, 601 are refused and must leave empty places rather than shorten
    // the result.
    for (int i = 0; i < 3001; ++i) {
        const QByteArray n = QByteArray::number(i);
        switch (i % 5) {
            case 0:
                // An event without a task: its place in the result must be empty.
                objects << Ics({"BEGIN:VCALENDAR", "VERSION:2.0", "BEGIN:VEVENT", "UID:e",
                                "END:VEVENT", "END:VCALENDAR"});
                break;
            case 1:
                objects << Calendar(
                    {("SUMMARY:" + QStringLiteral("タスク%1").arg(i).toUtf8()).constData(),
                     "DUE;VALUE=DATE:20250301"});
                break;
            case 2:
                // On 30 March 2025 clocks in Berlin go from 02:00 to 03:00, so 02:30 does not
                // exist. Whatever the single reader makes of it, the threaded one has to make the
                // same.
                objects << Calendar({("SUMMARY:Café " + n).constData(),
                                     "DUE;TZID=Europe/Berlin:20250330T023000", "STATUS:COMPLETED"});
                break;
            case 3:
                // The escaped bytes are the UTF-8 form of a character outside code page 932, so
                // these go through the path that keeps the whole text.
                objects << Calendar({("SUMMARY:\xF0\x9F\x8E\x89 " + n).constData(),
                                     ("X-APPLE-SORT-ORDER:" + n).constData()});
                break;
            default:
                objects << Calendar({("SUMMARY:" + n).constData(), "RRULE:FREQ=DAILY;COUNT=3",
                                     "DTSTART:20250101T090000Z", "DUE:20250101T100000Z"});
        }
    }
    const std::vector<std::optional<RemoteTask>> read = ReadVTodos(objects, kArrived);
    // Must hold before the loop, which indexes the result by the position in the input.
    ASSERT_EQ(read.size(), size_t(objects.size()));
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // A null error pointer is accepted: the reason for a refusal is not needed here.
        const std::optional<RemoteTask> alone = ReadVTodo(objects[i], kArrived, nullptr);
        ASSERT_EQ(read[size_t(i)].has_value(), alone.has_value()) << i;
        if (alone) {
            ASSERT_EQ(Show(*read[size_t(i)]), Show(*alone)) << i;
        }
    }
}

// --- Writing back: the server's copy with only the changed lines changed.

// Everything another client may have put there, in the zone of the tests and in another.
const QByteArray kServerCopy = Ics({
    "BEGIN:VCALENDAR",
    "VERSION:2.0",
    "PRODID:-//Other//Client 1.0//EN",
    "BEGIN:VTIMEZONE",
    "TZID:Europe/Berlin",
    "BEGIN:STANDARD",
    "DTSTART:19701025T030000",
    "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU",
    "TZOFFSETFROM:+0200",
    "TZOFFSETTO:+0100",
    "END:STANDARD",
    "BEGIN:DAYLIGHT",
    "DTSTART:19700329T020000",
    "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU",
    "TZOFFSETFROM:+0100",
    "TZOFFSETTO:+0200",
    "END:DAYLIGHT",
    "END:VTIMEZONE",
    "BEGIN:VTODO",
    "UID:abc-123@other",
    "DTSTAMP:20240101T000000Z",
    "CREATED:20240101T000000Z",
    "LAST-MODIFIED:20240102T000000Z",
    "SUMMARY:牛乳を買う",
    "DESCRIPTION:"
    "一行に収まらない長い説明文です。折り返しの位置はほかのクライアントが決めたままに\r\n"
    " 残ります。",
    "CATEGORIES:家,買い物",
    "RRULE:FREQ=WEEKLY;BYDAY=MO",
    "RELATED-TO;RELTYPE=PARENT:parent-1",
    "X-OTHER-CLIENT;X-PARAM=\"a:b;c\";Y=z:value",
    "DTSTART;TZID=Europe/Berlin:20240105T090000",
    "DUE;TZID=Europe/Berlin:20240106T180000",
    "STATUS:IN-PROCESS",
    "PERCENT-COMPLETE:40",
    "PRIORITY:7",
    "BEGIN:VALARM",
    "ACTION:DISPLAY",
    "DESCRIPTION:Reminder",
    "TRIGGER:-PT15M",
    "END:VALARM",
    "END:VTODO",
    "BEGIN:VTODO",
    "UID:abc-123@other",
    "RECURRENCE-ID;TZID=Europe/Berlin:20240115T090000",
    "SUMMARY:override stays",
    "STATUS:COMPLETED",
    "END:VTODO",
    "END:VCALENDAR",
});

// The content lines of an object as they stand, folds included.
std::vector<QByteArray> LinesOf(const QByteArray& object) {
    // The split is at line feeds, so each piece keeps its carriage return and a changed line
    // ending counts as a changed line.
    std::vector<QByteArray> lines;
    for (const QByteArray& physical : object.split('\n')) {
        // A continuation is glued to its line with the line feed put back, which leaves the fold
        // visible. "SUM\r\n\tMARY:x\r\n" is one element that still contains its line feed and tab,
        // and refolding it would show as a change.
        if (!lines.empty() && (physical.startsWith(' ') || physical.startsWith('\t'))) {
            lines.back() += '\n' + physical;
        } else if (!physical.isEmpty()) {
            // The empty piece after the final line feed is dropped.
            lines.push_back(physical);
        }
    }
    return lines;
}

// The lines of `a` that `b` lacks, as many times as they are missing, in the order of `a`.
std::vector<QByteArray> Minus(const std::vector<QByteArray>& a, std::vector<QByteArray> b) {
    std::vector<QByteArray> out;
    for (const QByteArray& line : a) {
        const auto found = std::find(b.begin(), b.end(), line);
        if (found == b.end()) {
            out.push_back(line);
        } else {
            b.erase(found);
        }
    }
    return out;
}

// What changed from one object to the next: lines gone and lines come, folds and line ends
// as they stand; the lines both keep must stand in the same order.
struct Change {
    std::vector<QByteArray> removed;
    std::vector<QByteArray> added;
};
Change ChangeOf(const QByteArray& before, const QByteArray& after) {
    const std::vector<QByteArray> a = LinesOf(before);
    const std::vector<QByteArray> b = LinesOf(after);
    Change change{Minus(a, b), Minus(b, a)};
    // Taking the removed lines from the old object and the added ones from the new leaves the kept
    // lines on both sides. The multiset differences cannot see a change of order, so this
    // comparison of sequences does.
    EXPECT_EQ(Minus(a, change.removed), Minus(b, change.added)) << "kept lines moved";
    return change;
}

std::string Join(const std::vector<QByteArray>& lines) {
    std::string out;
    for (const QByteArray& line : lines) out += line.toStdString() + "\n";
    return out;
}

// The moment of writing, 10400 seconds after kArrived. The new DTSTAMP is expected to carry it,
// and LAST-MODIFIED too unless the task's ledger knows a time of change.
constexpr CTime kNow(1735700000);  // 2025-01-01 02:53:20 UTC

// One edit of a server's copy and the lines it may touch. The lists are complete: a line that
// changes without being listed fails the case, as does a listed line that does not change.
struct UpdateCase {
    const char* name;
    QByteArray serverCopy;
    std::function<void(Task&)> change;  // from the task the copy reads as
    // A mask of kSync bits. It decides what is written, whatever else the change function altered
    // in the task.
    unsigned fields;
    // Written without the final carriage return, which the test adds; folds inside a line are
    // spelled out in full.
    std::vector<const char*> removed;  // beside LAST-MODIFIED and DTSTAMP
    std::vector<const char*> added;
};

void PrintTo(const UpdateCase& c, std::ostream* os) {
    *os << c.name;
}

class VtodoUpdate : public ::testing::TestWithParam<UpdateCase> {
protected:
    ScopedTimeZone tz{"Asia/Tokyo"};
};

// Three checks in a row: the difference of lines matches the lists, added lines stand in the right
// place, and the written object reads back as the intended task.
TEST_P(VtodoUpdate, ChangesOnlyTheLinesOfTheNamedFields) {
    const UpdateCase& c = GetParam();
    const std::optional<RemoteTask> read = ReadVTodo(c.serverCopy, kArrived, nullptr);
    ASSERT_TRUE(read);
    // The edit starts from the task as read, as it does in real use, so fields the case leaves
    // alone hold what the server's copy said.
    Task task = read->task;
    c.change(task);
    // The 7 is what the manual order case expects in its line. The other cases pass the order that
    // was read, which must not be written because its bit is missing.
    const qint64 order = (c.fields & kSyncSortOrder) ? 7 : read->sortOrder;
    const QByteArray updated = UpdateVTodo(c.serverCopy, task, c.fields, order, kNow);

    const Change change = ChangeOf(c.serverCopy, updated);
    std::vector<QByteArray> removed(c.removed.begin(), c.removed.end());
    std::vector<QByteArray> added(c.added.begin(), c.added.end());
    for (const QByteArray& line : LinesOf(c.serverCopy)) {
        // Both stamps are replaced on any write, even one that changes nothing else, so they are
        // added to the expected removals here instead of in each case. Copies that have no such
        // line simply add none.
        if (line.startsWith("LAST-MODIFIED:") || line.startsWith("DTSTAMP:20240101")) {
            removed.push_back(line);
        }
    }
    added.push_back("LAST-MODIFIED:20250101T025320Z\r");
    added.push_back("DTSTAMP:20250101T025320Z\r");
    for (auto* lines : {&removed, &added}) {
        for (QByteArray& line : *lines) {
            // Brings the short forms from the case lists in line with what LinesOf returns. The
            // check keeps the lines taken from the copy itself from getting a second carriage
            // return.
            if (!line.endsWith('\r')) line += '\r';
        }
    }
    // Both differences being empty means that the two lists hold the same lines the same number of
    // times; their order is left open.
    EXPECT_EQ(Join(Minus(change.removed, removed)) + Join(Minus(removed, change.removed)), "")
        << "removed:\n"
        << Join(change.removed);
    EXPECT_EQ(Join(Minus(change.added, added)) + Join(Minus(added, change.added)), "")
        << "added:\n"
        << Join(change.added);

    // New properties stand before the VTODO's alarm, where properties belong.
    const std::vector<QByteArray> lines = LinesOf(updated);
    // The copy has one alarm, inside the first VTODO. A line put after it would belong to the
    // alarm, to the override or to nothing, and would be lost to the task.
    const auto alarm = std::find(lines.begin(), lines.end(), "BEGIN:VALARM\r");
    for (const QByteArray& line : change.added)
        EXPECT_LT(std::find(lines.begin(), lines.end(), line), alarm) << line.toStdString();

    // What was written reads back as the task, in the fields that were written.
    const std::optional<RemoteTask> back = ReadVTodo(updated, kArrived, nullptr);
    ASSERT_TRUE(back);
    // Starts from the old reading and takes over just the named fields, so a field that was edited
    // but not named is expected to come back with its old value.
    Task expected = read->task;
    if (c.fields & kSyncText) expected.text = task.text;
    if (c.fields & kSyncState) expected.state = task.state;
    if (c.fields & kSyncMark) expected.mark = task.mark;
    if (c.fields & kSyncTime) {
        expected.time = task.time;
        expected.showTime = task.showTime;
    }
    // Writing the state writes the finish time along with it, so either bit is enough for the new
    // finish time to be expected.
    if (c.fields & (kSyncState | kSyncDoneTime)) expected.doneTime = task.doneTime;
    // An open task has no finish time, whatever the edited task still held: the reopening case
    // changes the state and leaves doneTime as it was.
    if (expected.state == TASK_OPEN) expected.doneTime = CTime();
    EXPECT_TRUE(SameInEffect(back->task, expected));
}

// Works on a copy of the constant. If the first text does not occur the copy comes back unchanged,
// so a case depends on the exact spelling in kServerCopy.
QByteArray WithLines(const char* from, const char* to) {
    return QByteArray(kServerCopy).replace(from, to);
}
// Built from kServerCopy during static initialisation, which runs in the order of definition
// within a file, so it must stay below that constant.
const QByteArray kExcludedCopy =
    WithLines("STATUS:IN-PROCESS\r\nPERCENT-COMPLETE:40\r\n",
              "STATUS:COMPLETED\r\nCOMPLETED:20240107T000000Z\r\nPERCENT-COMPLETE:100\r\n"
              "X-QUONDA-EXCLUDED:TRUE\r\n");
const CTime kDone = Utc(2024, 1, 9, 12, 30, 5);
void Finish(Task& t) {
    t.state = TASK_DONE;
    t.doneTime = kDone;
}

// Edits of the text or the time are expected to raise SEQUENCE; edits of state, finish time, mark
// or order are not. A field that is named but has not changed keeps its line: DUE at 18:00 in
// Berlin is the same moment as the 17:00 UTC that was read, so it keeps its TZID, and neither
// X-QUONDA-TIME nor SEQUENCE appears.
INSTANTIATE_TEST_SUITE_P(
    Cases, VtodoUpdate,
    ::testing::Values(
        UpdateCase{"TextEscaped",
                   kServerCopy,
                   [](Task& t) { t.text = Sjis("パン, 卵; 牛乳\\"); },
                   kSyncText,
                   {"SUMMARY:牛乳を買う"},
                   {"SUMMARY:パン\\, 卵\\; 牛乳\\\\", "SEQUENCE:1"}},
        UpdateCase{
            "NothingChangedStays", kServerCopy, [](Task&) {}, kSyncAll & ~kSyncSortOrder, {}, {}},
        UpdateCase{"FinishedHere",
                   kServerCopy,
                   Finish,
                   kSyncState | kSyncDoneTime,
                   {"STATUS:IN-PROCESS", "PERCENT-COMPLETE:40"},
                   {"STATUS:COMPLETED", "PERCENT-COMPLETE:100", "COMPLETED:20240109T123005Z"}},
        UpdateCase{"FinishedWithItsStateAloneGetsItsFinishTime",
                   kServerCopy,
                   Finish,
                   kSyncState,
                   {"STATUS:IN-PROCESS", "PERCENT-COMPLETE:40"},
                   {"STATUS:COMPLETED", "PERCENT-COMPLETE:100", "COMPLETED:20240109T123005Z"}},
        UpdateCase{"Excluded",
                   kServerCopy,
                   [](Task& t) {
                       // iCalendar has no status for this, so the task goes out as completed with
                       // the exclusion property beside it. Other clients see a finished task, and
                       // the reader here gets the exclusion back.
                       t.state = TASK_EXCLUDED;
                       t.doneTime = kDone;
                   },
                   kSyncState | kSyncDoneTime,
                   {"STATUS:IN-PROCESS", "PERCENT-COMPLETE:40"},
                   {"STATUS:COMPLETED", "PERCENT-COMPLETE:100", "COMPLETED:20240109T123005Z",
                    "X-QUONDA-EXCLUDED:TRUE"}},
        UpdateCase{"RestoredToDoneDropsOurMark",
                   kExcludedCopy,
                   [](Task& t) { t.state = TASK_DONE; },
                   kSyncState,
                   {"X-QUONDA-EXCLUDED:TRUE"},
                   {}},
        UpdateCase{"ReopenedDropsEveryFinishedLine",
                   kExcludedCopy,
                   [](Task& t) { t.state = TASK_OPEN; },
                   kSyncState | kSyncDoneTime,
                   {"STATUS:COMPLETED", "COMPLETED:20240107T000000Z", "PERCENT-COMPLETE:100",
                    "X-QUONDA-EXCLUDED:TRUE"},
                   {"STATUS:NEEDS-ACTION"}},
        UpdateCase{"FinishTimeChanged",
                   kExcludedCopy,
                   [](Task& t) { t.doneTime = kDone; },
                   kSyncDoneTime,
                   {"COMPLETED:20240107T000000Z"},
                   {"COMPLETED:20240109T123005Z"}},
        UpdateCase{"CancelledStaysCancelledWhenExcluded",
                   WithLines("STATUS:IN-PROCESS", "STATUS:CANCELLED"),
                   [](Task& t) { t.state = TASK_EXCLUDED; },
                   kSyncState | kSyncDoneTime,
                   {},
                   {"COMPLETED:20240102T000000Z"}},
        UpdateCase{"Marked",
                   kServerCopy,
                   [](Task& t) { t.mark = 1; },
                   kSyncMark,
                   {"PRIORITY:7"},
                   {"PRIORITY:1"}},
        // A fold may fall anywhere, inside a name or a value, and be a tab as well as a space.
        UpdateCase{"UnmarkedDropsAPriorityFoldedInsideItsNameWithATab",
                   WithLines("PRIORITY:7", "PRIO\r\n\tRITY:3"),
                   [](Task& t) { t.mark = 0; },
                   kSyncMark,
                   {"PRIO\r\n\tRITY:3"},
                   {}},
        UpdateCase{"UnmarkedDropsAPriorityFoldedInsideItsValue",
                   WithLines("PRIORITY:7", "PRIORITY:\r\n 3"),
                   [](Task& t) { t.mark = 0; },
                   kSyncMark,
                   {"PRIORITY:\r\n 3"},
                   {}},
        UpdateCase{"TextReplacesASummaryFoldedInsideItsNameWithATab",
                   WithLines("SUMMARY:牛乳を買う", "SUM\r\n\tMARY:牛乳を\r\n\t買う"),
                   [](Task& t) { t.text = "bread"; },
                   kSyncText,
                   {"SUM\r\n\tMARY:牛乳を\r\n\t買う"},
                   {"SUMMARY:bread", "SEQUENCE:1"}},
        UpdateCase{"UnmarkedDropsAMarkingPriority",
                   WithLines("PRIORITY:7", "PRIORITY:3"),
                   [](Task& t) { t.mark = 0; },
                   kSyncMark,
                   {"PRIORITY:3"},
                   {}},
        // Lines as libical reads them: a priority by its leading digits, a name without the
        // white space after it, a line without a colon as no line at all.
        UpdateCase{"UnmarkedDropsAPriorityReadByItsLeadingDigits",
                   WithLines("PRIORITY:7", "PRIORITY:3\rjunk"),
                   [](Task& t) { t.mark = 0; },
                   kSyncMark,
                   {"PRIORITY:3\rjunk"},
                   {}},
        UpdateCase{"UnmarkedDropsAPriorityWithSpaceAfterItsName",
                   WithLines("PRIORITY:7", "PRIORITY \r:2"),
                   [](Task& t) { t.mark = 0; },
                   kSyncMark,
                   {"PRIORITY \r:2"},
                   {}},
        UpdateCase{"StrayEndEndsNothing",
                   WithLines("STATUS:IN-PROCESS", "END\r\nSTATUS:IN-PROCESS"),
                   Finish,
                   kSyncState,
                   {"STATUS:IN-PROCESS", "PERCENT-COMPLETE:40"},
                   {"STATUS:COMPLETED", "PERCENT-COMPLETE:100", "COMPLETED:20240109T123005Z"}},
        UpdateCase{"TimeShownIsAUtcDueWithOurSeconds",
                   kServerCopy,
                   [](Task& t) { t.time = Utc(2024, 2, 1, 3, 4, 5); },
                   kSyncTime,
                   {"DUE;TZID=Europe/Berlin:20240106T180000"},
                   {"DUE:20240201T030405Z", "X-QUONDA-TIME:1706756645", "SEQUENCE:1"}},
        UpdateCase{"TimeNotShownIsTheLocalDay",
                   kServerCopy,
                   [](Task& t) {
                       // The UTC date is still the 1st, so a DUE taken from it would be a day
                       // early. With the time not shown DUE holds the day alone, and X-QUONDA-TIME
                       // keeps the second that would be lost.
                       t.time = Utc(2024, 2, 1, 20, 4, 5);  // 2 February in Tokyo
                       t.showTime = 0;
                   },
                   kSyncTime,
                   {"DUE;TZID=Europe/Berlin:20240106T180000"},
                   {"DUE;VALUE=DATE:20240202", "X-QUONDA-TIME:1706817845", "SEQUENCE:1"}},
        UpdateCase{
            "SameMomentKeepsTheOtherClientsZone", kServerCopy, [](Task&) {}, kSyncTime, {}, {}},
        UpdateCase{"TimeWithoutCalendarFormDropsDue",
                   kServerCopy,
                   [](Task& t) { t.time = CTime(-1); },
                   kSyncTime,
                   {"DUE;TZID=Europe/Berlin:20240106T180000"},
                   {"X-QUONDA-TIME;X-QUONDA-SHOW-TIME=TRUE:-1", "SEQUENCE:1"}},
        UpdateCase{
            "ManualOrder", kServerCopy, [](Task&) {}, kSyncSortOrder, {}, {"X-APPLE-SORT-ORDER:7"}},
        UpdateCase{"FieldsNotNamedStay",
                   kServerCopy,
                   [](Task& t) {
                       // Four fields differ from the copy, but the mask names the text alone, so
                       // SUMMARY and the sequence are the only lines listed.
                       t.text = "new";
                       t.state = TASK_DONE;
                       t.mark = 1;
                       t.time = CTime(5);
                   },
                   kSyncText,
                   {"SUMMARY:牛乳を買う"},
                   {"SUMMARY:new", "SEQUENCE:1"}}),
    [](const ::testing::TestParamInfo<UpdateCase>& info) { return info.param.name; });

// A text the ledger keeps whole travels whole, and a server's whole text that stayed the same
// here is left as it is, never replaced by the code page's form.
TEST(VtodoUpdate, ATextKeptWholeGoesWholeAndOneUnchangedStays) {
    for (const QString& whole : WholeTexts()) {
        SCOPED_TRACE(whole.toStdString());
        const QByteArray summary = "SUMMARY:" + whole.toUtf8();
        const QByteArray copy = Calendar({summary.constData(), "PRIORITY:5"});
        std::optional<RemoteTask> read = ReadVTodo(copy, kArrived, nullptr);
        ASSERT_TRUE(read);
        // The reader must hand over the full text for this loop to mean anything; the rest edits
        // and compares on that basis.
        EXPECT_EQ(ShownText(read->task.text, read->task.wholeText), whole);

        Task task = read->task;
        task.mark = 1;
        // The text bit is named although just the mark has changed. The summary must survive byte
        // for byte, which fails if the writer sends the code page form without first comparing it
        // with what the server has.
        const QByteArray marked = UpdateVTodo(copy, task, kSyncText | kSyncMark, 0, kNow);
        EXPECT_TRUE(marked.contains(summary + "\r\n")) << marked.constData();

        task.text = AnsiFromQString(whole + QStringLiteral(" 2"));
        // Both forms are set together, as the whole text is used only as the fuller form of the
        // same text. The search below is for one unbroken run of bytes, so it relies on texts
        // short enough not to be folded and free of characters that need escaping.
        task.wholeText = whole + QStringLiteral(" 2");
        const QByteArray edited = UpdateVTodo(copy, task, kSyncText, 0, kNow);
        EXPECT_TRUE(edited.contains(summary + " 2\r\n")) << edited.constData();
        const QByteArray made = NewVTodo("u-2", task, 0, kNow);
        EXPECT_TRUE(made.contains(summary + " 2\r\n")) << made.constData();
        // Edited by a program that knows only the code page: its text goes as it has it.
        task.wholeText.clear();
        // With no whole text the code page form goes out, question marks included. An edit made
        // elsewhere must not be undone by the server's older, fuller text.
        const QByteArray lossy = UpdateVTodo(copy, task, kSyncText, 0, kNow);
        EXPECT_TRUE(lossy.contains("SUMMARY:" + QStringFromAnsi(task.text).toUtf8() + "\r\n"));
    }
}

TEST(VtodoUpdate, LinesOfTheirOwnEndAsTheObjectsDo) {
    ScopedTimeZone tz("Asia/Tokyo");
    const QByteArray copy = QByteArray(kServerCopy).replace("\r\n", "\n");
    Task task = ReadVTodo(copy, kArrived, nullptr)->task;
    task.text = "x";
    const QByteArray updated = UpdateVTodo(copy, task, kSyncText, 0, kNow);
    // The lines the writer adds itself, such as SUMMARY and the stamps, must take over the bare
    // line feed. A single CRLF among them would give the object mixed line ends.
    EXPECT_FALSE(updated.contains('\r'));
    EXPECT_EQ(ReadVTodo(updated, kArrived, nullptr)->task.text, "x");
}

// Folds are counted in octets of UTF-8, not in characters, and the limit includes the space that
// opens a continuation line.
TEST(VtodoUpdate, LongSummaryFoldsAt75OctetsBetweenCharacters) {
    ScopedTimeZone tz("Asia/Tokyo");
    Task task = ReadVTodo(kServerCopy, kArrived, nullptr)->task;
    // Three-octet characters after one ASCII letter, so that no fold can fall on a boundary
    // by luck.
    QString text = "a";
    // The comma is escaped, so each round adds five octets. "SUMMARY:a" takes nine and thirteen
    // rounds bring it to 74, so a cut at exactly 75 would fall after the first octet of the next
    // character and the fold has to come earlier.
    for (int i = 0; i < 60; ++i) text += QString::fromUtf8("漢,");
    task.text = AnsiFromQString(text);
    const QByteArray updated = UpdateVTodo(kServerCopy, task, kSyncText, 0, kNow);
    const std::vector<QByteArray> lines = LinesOf(updated);
    const auto summary = std::find_if(lines.begin(), lines.end(),
                                      [](const QByteArray& l) { return l.startsWith("SUMMARY:"); });
    ASSERT_NE(summary, lines.end());
    // Guards the loop below against passing on an unfolded line. The content is 309 octets, which
    // cannot fit in fewer than five physical lines.
    EXPECT_GT(summary->count('\n'), 2);
    for (const QByteArray& line : summary->split('\n')) {
        // The carriage return is part of the line end and does not count towards the 75 octets.
        const QByteArray content = line.endsWith('\r') ? line.chopped(1) : line;
        EXPECT_LE(content.size(), 75) << content.toStdString();
        // Decoding turns a partial character into a replacement character, which encodes to other
        // bytes, so a cut inside a character breaks the equality.
        EXPECT_TRUE(QString::fromUtf8(content).toUtf8() == content) << "cut inside a character";
    }
    EXPECT_EQ(ReadVTodo(updated, kArrived, nullptr)->task.text, task.text);
}

// Every field through a new object and through the server's copy, and back.
struct RoundTripCase {
    const char* name;
    const char* zone;
    Task task;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class VtodoRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// The same task goes two ways: into an object made from nothing, and over a copy full of another
// client's values, where leftovers such as its zone, percentage or priority could leak into the
// result.
TEST_P(VtodoRoundTrip, ReadsBackWhatWasWritten) {
    const RoundTripCase& c = GetParam();
    ScopedTimeZone tz(c.zone);
    const QByteArray made = NewVTodo("new-1", c.task, -3, kNow);
    const std::optional<RemoteTask> fresh = ReadVTodo(made, kArrived, nullptr);
    ASSERT_TRUE(fresh) << made.toStdString();
    // SameInEffect decides equality, so the printed object and reading are there to show what
    // differs when it fails.
    EXPECT_TRUE(SameInEffect(fresh->task, c.task)) << Show(*fresh) << "\n" << made.toStdString();
    EXPECT_EQ(fresh->uid, "new-1");
    // These hold because Tk makes due tasks, the texts used fit the code page, and an order was
    // given. A case that breaks one of the three does not belong in this suite.
    EXPECT_TRUE(fresh->hasDue && fresh->textHeld && fresh->hasSortOrder);
    EXPECT_EQ(fresh->sortOrder, -3);

    // All fields are written, yet the identity stays the server's: the uid checked below is that
    // of the copy.
    const QByteArray updated = UpdateVTodo(kServerCopy, c.task, kSyncAll, -3, kNow);
    const std::optional<RemoteTask> back = ReadVTodo(updated, kArrived, nullptr);
    ASSERT_TRUE(back);
    EXPECT_TRUE(SameInEffect(back->task, c.task)) << Show(*back) << "\n" << updated.toStdString();
    EXPECT_EQ(back->uid, "abc-123@other");
}

Task Tk(const char* utf8, int state, int mark, int showTime, CTime time, CTime done) {
    Task t;
    // Without this the date would be written as DTSTART and the round trip's check of hasDue would
    // fail.
    t.ledger.due = true;
    t.text = Sjis(utf8);
    t.state = state;
    t.mark = mark;
    t.showTime = showTime;
    t.time = time;
    // The finish time passed for an open task is ignored, which keeps the task in the form the
    // reader produces.
    t.doneTime = state == TASK_OPEN ? CTime() : done;
    return t;
}

// In New York, 1710052200 is 01:30 on 10 March, half an hour before the gap; 1730604600 is 23:30
// on 2 November; 1730615400 is the second 01:30 on 3 November, 06:30 UTC. The same local reading
// an hour earlier shows why the second itself has to travel. The cases at the end use times
// outside the calendar range, its last second, and the epoch, where zero must survive as a real
// time.
INSTANTIATE_TEST_SUITE_P(
    Cases, VtodoRoundTrip,
    ::testing::Values(
        RoundTripCase{"OpenDateOnly", "Asia/Tokyo",
                      Tk("買い物, 卵", TASK_OPEN, 0, 0, CTime(1704465727), CTime())},
        RoundTripCase{"DoneMarkedWithTime", "Asia/Tokyo",
                      Tk("①㈱ ﾊﾝｶｸ", TASK_DONE, 1, 1, CTime(1704465727), CTime(1704500000))},
        RoundTripCase{"ExcludedDateOnly", "Asia/Tokyo",
                      Tk("x", TASK_EXCLUDED, 0, 0, CTime(1704465727), CTime(1704500000))},
        // In New York 2024-03-10 02:00 does not exist and 2024-11-03 01:00 comes twice; the day
        // and the seconds still come back.
        RoundTripCase{"DateOnlyBeforeTheSpringGap", "America/New_York",
                      Tk("spring", TASK_OPEN, 0, 0, CTime(1710052200), CTime())},
        RoundTripCase{"DateOnlyLateOnTheDayBeforeTheAutumnChange", "America/New_York",
                      Tk("autumn", TASK_OPEN, 0, 0, CTime(1730604600), CTime())},
        RoundTripCase{"DateOnlyInTheRepeatedHour", "America/New_York",
                      Tk("twice", TASK_OPEN, 0, 0, CTime(1730615400), CTime())},
        RoundTripCase{"HalfHourZone", "Asia/Kolkata",
                      Tk("kolkata", TASK_OPEN, 0, 0, CTime(1704465727), CTime())},
        RoundTripCase{"TimesWithoutCalendarForm", "Asia/Tokyo",
                      Tk("odd", TASK_DONE, 0, 1, CTime(-7), CTime(CTime::kLastShownTime + 1))},
        RoundTripCase{
            "LastShownTime", "Asia/Tokyo",
            Tk("end", TASK_DONE, 0, 0, CTime(CTime::kLastShownTime), CTime(CTime::kLastShownTime))},
        RoundTripCase{"Epoch", "Asia/Tokyo", Tk("", TASK_DONE, 1, 1, CTime(0), CTime(0))}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

// The finish second 1704500000 is 00:13:20 UTC on 6 January. The ledger has no times here, so
// CREATED and LAST-MODIFIED fall back to the moment of writing.
TEST(VtodoNew, WritesTheMappingAndStampsCreation) {
    ScopedTimeZone tz("Asia/Tokyo");
    const QByteArray made = NewVTodo(
        "id-9", Tk("牛乳", TASK_EXCLUDED, 1, 0, CTime(1704465727), CTime(1704500000)), 12, kNow);
    for (const char* line :
         {"UID:id-9\r\n", "SUMMARY:牛乳\r\n", "DUE;VALUE=DATE:20240105\r\n",
          "X-QUONDA-TIME:1704465727\r\n", "STATUS:COMPLETED\r\n", "COMPLETED:20240106T001320Z\r\n",
          "PERCENT-COMPLETE:100\r\n", "X-QUONDA-EXCLUDED:TRUE\r\n", "PRIORITY:1\r\n",
          "X-APPLE-SORT-ORDER:12\r\n", "DTSTAMP:20250101T025320Z\r\n",
          "CREATED:20250101T025320Z\r\n", "LAST-MODIFIED:20250101T025320Z\r\n"}) {
        // Each expected line includes its CRLF, so a value that merely begins with the expected
        // text, such as an order of 120 for 12, does not pass.
        EXPECT_TRUE(made.contains(line)) << line << "\n" << made.toStdString();
    }
}

// A date that is no due date travels as the task's start; the times of creation and change are
// the ledger's, not those of the upload.
TEST(VtodoNew, ADateThatIsNoDueDateIsItsStartWithTheLedgersTimes) {
    ScopedTimeZone tz("Asia/Tokyo");
    Task task = Tk("牛乳", TASK_OPEN, 0, 0, CTime(1704465727), CTime());
    task.ledger.due = false;
    task.ledger.created = 1704000000;                       // 2023-12-31 05:20:00 UTC
    // One changed field is enough to set LAST-MODIFIED. DTSTAMP still carries the moment of
    // writing, since it dates this form of the object and not the task.
    task.ledger.SetChangedAt(TaskField::Text, 1704100000);  // 2024-01-01 09:06:40 UTC
    const QByteArray made = NewVTodo("id-1", task, 0, kNow);
    for (const char* line : {"DTSTART;VALUE=DATE:20240105\r\n", "X-QUONDA-TIME:1704465727\r\n",
                             "CREATED:20231231T052000Z\r\n", "LAST-MODIFIED:20240101T090640Z\r\n",
                             "DTSTAMP:20250101T025320Z\r\n"})
        EXPECT_TRUE(made.contains(line)) << line << "\n" << made.toStdString();
    // A DUE in any form, with or without parameters, would turn the task into a due one for the
    // next reader.
    EXPECT_FALSE(made.contains("DUE")) << made.toStdString();
    const std::optional<RemoteTask> back = ReadVTodo(made, kArrived, nullptr);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->hasStart);
    EXPECT_FALSE(back->task.ledger.due);
    EXPECT_EQ(back->task.time, CTime(1704465727));
}

TEST(VtodoUpdate, TheDueFlagMovesTheDateBetweenDueAndStartAndRaisesTheSequence) {
    ScopedTimeZone tz("Asia/Tokyo");
    // Another client's task that repeats not and has no start of its own.
    const QByteArray copy = QByteArray(kServerCopy)
                                .replace("DTSTART;TZID=Europe/Berlin:20240105T090000\r\n", "")
                                .replace("RRULE:FREQ=WEEKLY;BYDAY=MO\r\n", "");
    // Dereferenced without a check, as the copy is the server object with two lines taken out. The
    // time it reads as, 17:00 UTC on 6 January, stays the same through both writes; what moves is
    // the property that holds it.
    Task task = ReadVTodo(copy, kArrived, nullptr)->task;
    ASSERT_TRUE(task.ledger.due);
    task.ledger.due = false;
    // Changing the flag counts as a change of the time field. The ledger's moment is earlier than
    // the 2 January stamp in the copy and is still the one written.
    task.ledger.SetChangedAt(TaskField::Time, 1704100000);
    const QByteArray dated = UpdateVTodo(copy, task, kSyncTime, 0, kNow);
    // The search for DUE has no colon, so it also catches the form with a TZID that the copy
    // started with.
    EXPECT_TRUE(dated.contains("\r\nDTSTART:") && !dated.contains("\r\nDUE"))
        << dated.toStdString();
    EXPECT_TRUE(dated.contains("SEQUENCE:1\r\n")) << dated.toStdString();
    // When the task changed, by the ledger, not when it was sent.
    EXPECT_TRUE(dated.contains("LAST-MODIFIED:20240101T090640Z\r\n")) << dated.toStdString();
    std::optional<RemoteTask> back = ReadVTodo(dated, kArrived, nullptr);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->hasStart && !back->hasDue);

    // Due again: DUE, and the start that stood for the date goes (a due date comes after it).
    task.ledger.due = true;
    const QByteArray due = UpdateVTodo(dated, task, kSyncTime, 0, kNow);
    // The year is part of the search because the VTIMEZONE has DTSTART lines of its own, from
    // 1970, which have to stay.
    EXPECT_TRUE(due.contains("\r\nDUE:") && !due.contains("\r\nDTSTART:2024")) << due.toStdString();
    // Raised from the 1 that the previous write left, so the sequence counts on from the object it
    // is given instead of starting again.
    EXPECT_TRUE(due.contains("SEQUENCE:2\r\n")) << due.toStdString();
    back = ReadVTodo(due, kArrived, nullptr);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->hasDue && back->task.ledger.due);
    // Moving the date to DTSTART and back must not cost it a second.
    EXPECT_EQ(back->task.time, task.time);
}

// A copy under a UID of its own: a series' overrides go with it, an alarm's own UID and every
// other line stay as they were.
TEST(VtodoCopy, EveryTaskOfTheObjectTakesTheNewUidAndNothingElseChanges) {
    const QByteArray object = Ics({"BEGIN:VCALENDAR",
                                   "VERSION:2.0",
                                   "PRODID:-//other//EN",
                                   "BEGIN:VTODO",
                                   "UID:old",
                                   "DTSTAMP:20240101T000000Z",
                                   "DTSTART:20240101T090000Z",
                                   "RRULE:FREQ=DAILY",
                                   "SUMMARY:series",
                                   "CATEGORIES:work",
                                   "BEGIN:VALARM",
                                   "UID:alarm",
                                   "ACTION:DISPLAY",
                                   "TRIGGER:-PT5M",
                                   "END:VALARM",
                                   "END:VTODO",
                                   "BEGIN:VTODO",
                                   "UID:old",
                                   "DTSTAMP:20240101T000000Z",
                                   "RECURRENCE-ID:20240102T090000Z",
                                   "SUMMARY:moved",
                                   "END:VTODO",
                                   "END:VCALENDAR"});
    const QByteArray copy = WithNewUid(object, "new");
    // The whole object is compared, so stamps, order of lines and folds count as well. The
    // replacement touches both VTODOs, master and override, and leaves "UID:alarm" alone; an
    // override under the old uid would no longer belong to its series.
    EXPECT_EQ(copy, QByteArray(object).replace("UID:old", "UID:new"));
    QString error;
    EXPECT_EQ(ReadVTodo(copy, CTime(), &error).value().uid, QByteArray("new"));
    // With no task there is nothing to rename, and the empty result tells the caller so.
    EXPECT_TRUE(WithNewUid("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", "new").isEmpty());
}

}  // namespace
