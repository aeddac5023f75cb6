// Repeating tasks: which occurrence a series shows, where finishing it moves the series, and the
// occurrence done kept as a task of its own.
#include "sync/series.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <ostream>
#include <string>
#include <vector>

#include "store/quondadoc.h"
#include "support/scoped_timezone.h"
#include "sync/vtodo.h"

namespace {

// Goes through Qt::UTC, so the expected instants don't shift with the time zone the tests set.
CTime Utc(int year, int month, int day, int hour = 0, int minute = 0) {
    const QDateTime at(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
    return CTime(static_cast<int64_t>(at.toSecsSinceEpoch()));
}

// Ends each line with CRLF, as iCalendar wants, so the results can be searched for whole lines
// byte by byte.
QByteArray Lines(std::initializer_list<const char*> lines) {
    QByteArray out;
    for (const char* line : lines) out += QByteArray(line) + "\r\n";
    return out;
}

// A series, and overrides of it after its master.
QByteArray Series(std::initializer_list<const char*> master, const QByteArray& after = {}) {
    // The given lines land inside the master task, after its summary. What is passed as "after"
    // follows the master's END:VTODO, so overrides are components beside it and share its UID.
    return Lines({"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Other//Client//EN", "BEGIN:VTODO",
                  "UID:series-1", "DTSTAMP:20261201T000000Z", "SUMMARY:水やり"}) +
           Lines(master) + Lines({"END:VTODO"}) + after + Lines({"END:VCALENDAR"});
}

// An override that another client moved to noon and left open.
QByteArray OpenOverride(const char* recurrenceId, const char* due) {
    // Both arguments are whole property lines. The RECURRENCE-ID keeps naming the slot the rule
    // gave, while DUE holds the date the occurrence was moved to.
    return Lines({"BEGIN:VTODO", "UID:series-1", "DTSTAMP:20261201T000000Z", recurrenceId,
                  "SUMMARY:水やり", due, "END:VTODO"});
}

// An override that another client finished: its occurrence is done.
QByteArray DoneOverride(const char* recurrenceId) {
    // It has no DUE of its own: the RECURRENCE-ID alone says which occurrence is finished.
    return Lines({"BEGIN:VTODO", "UID:series-1", "DTSTAMP:20261201T000000Z", recurrenceId,
                  "SUMMARY:水やり", "STATUS:COMPLETED", "COMPLETED:20261230T120000Z", "END:VTODO"});
}

// One row of the table: a series as the server holds it, what it reads as, and what it reads as
// after a single move.
struct SeriesCase {
    const char* name;
    QByteArray object;
    CTime shows;    // the occurrence still to do, as the task's date
    bool showTime;  // a time, not a date alone
    CTime movesTo;  // the date once that one is done here; unset: the series ends with it
    std::vector<const char*> movedLines;  // lines the moved series holds
};

// GoogleTest finds this by argument lookup and prints the row's name in place of the raw bytes of
// the struct.
void PrintTo(const SeriesCase& c, std::ostream* os) {
    *os << c.name;
}

class SeriesTest : public ::testing::TestWithParam<SeriesCase> {
protected:
    // A date without a time is read as midnight in the local zone, so the zone must be fixed.
    // Tokyo is nine hours ahead of UTC with no daylight saving: the date 20270131 is expected as
    // 2027-01-30 15:00 UTC.
    ScopedTimeZone tz{"Asia/Tokyo"};
};

// Handed to the reads and moves in place of the real clock, so the results are the same on
// whatever day the tests run.
constexpr CTime kNow(1798761600);  // 2027-01-01 00:00 UTC

// Reads the object, moves the series on once, and reads the outcome with the same reader. The
// dates are thus checked as a task would show them, and the text of the object is searched only
// for what a read can't tell.
TEST_P(SeriesTest, ShowsTheOccurrenceToDoAndMovesOnToTheNext) {
    const SeriesCase& c = GetParam();
    QString error;
    const std::optional<RemoteTask> read = ReadVTodo(c.object, kNow, &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_TRUE(read->repeats);
    EXPECT_EQ(read->task.state, TASK_OPEN);
    EXPECT_EQ(read->task.time.GetTime(), c.shows.GetTime());
    EXPECT_EQ(read->task.showTime != 0, c.showTime);

    // The rows show two ways to move. With a single rule the DUE line itself goes to the next date
    // and a COUNT drops by one. With several rules or an RDATE, DUE and the rules stay and an
    // EXDATE takes out the occurrence done; COUNT=2 then stays 2, since the first date still
    // belongs to the counted set.
    const QByteArray moved = MoveSeriesOn(c.object, kNow);
    // An empty object is the answer when no occurrence follows, so there is nothing further to
    // read back.
    if (c.movesTo.GetTime() == 0) {
        EXPECT_TRUE(moved.isEmpty()) << moved.toStdString();
        return;
    }
    ASSERT_FALSE(moved.isEmpty());
    const std::optional<RemoteTask> next = ReadVTodo(moved, kNow, &error);
    ASSERT_TRUE(next) << error.toStdString();
    EXPECT_EQ(next->task.state, TASK_OPEN);
    EXPECT_EQ(next->task.time.GetTime(), c.movesTo.GetTime()) << moved.toStdString();
    // A move must not turn a date into a time or a time into a date.
    EXPECT_EQ(next->task.showTime != 0, c.showTime);
    EXPECT_EQ(next->task.text, read->task.text);
    // The line end is part of the search, so that a wanted COUNT=2 is not found in a COUNT=20.
    for (const char* line : c.movedLines)
        EXPECT_TRUE(moved.contains(QByteArray(line) + "\r\n")) << line << "\n"
                                                               << moved.toStdString();
    // The rows carry no SEQUENCE, which counts as 0, so one move makes it 1.
    EXPECT_TRUE(moved.contains("SEQUENCE:1\r\n"));
    // Found only if the last task of the calendar closes with that status line. A finished
    // override doesn't set it off, because its COMPLETED line stands between the status and
    // END:VTODO.
    EXPECT_FALSE(moved.contains("STATUS:COMPLETED\r\nEND:VTODO\r\nEND:VCALENDAR"));
}

// Date-only rows give midnight in Tokyo, so their expected instants are 15:00 UTC on the day
// before. For the 31st of each month, February has no such day and the next is March 31, hence
// March 30 15:00 UTC. Nine o'clock in Berlin is 08:00 UTC on March 22 and 07:00 UTC on March 29,
// after the clocks change. With UNTIL at the end of January 1, the next daily date, January 2
// 09:00, lies past it and the series ends. With rules for Wednesday and Sunday, January 3 comes
// before January 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeriesTest,
    ::testing::Values(
        SeriesCase{"DailyMovesStartAndDueTogether",
                   Series({"DTSTART:20270101T090000Z", "DUE:20270101T100000Z", "RRULE:FREQ=DAILY"}),
                   Utc(2027, 1, 1, 10),
                   true,
                   Utc(2027, 1, 2, 10),
                   {"DTSTART:20270102T090000Z", "DUE:20270102T100000Z", "RRULE:FREQ=DAILY"}},
        // 2027-01-01 is a Friday: the base counts though the rule does not name it.
        SeriesCase{"WeeklyByDayFromADayTheRuleDoesNotName",
                   Series({"DUE:20270101T090000Z", "RRULE:FREQ=WEEKLY;BYDAY=MO,WE"}),
                   Utc(2027, 1, 1, 9),
                   true,
                   Utc(2027, 1, 4, 9),
                   {"DUE:20270104T090000Z"}},
        SeriesCase{"MonthlyOnThe31stPassesShortMonths",
                   Series({"DUE;VALUE=DATE:20270131", "RRULE:FREQ=MONTHLY;BYMONTHDAY=31"}),
                   Utc(2027, 1, 30, 15),
                   false,
                   Utc(2027, 3, 30, 15),
                   {"DUE;VALUE=DATE:20270331"}},
        SeriesCase{"CountIsLessenedByTheOccurrenceDone",
                   Series({"DUE:20270101T090000Z", "RRULE:FREQ=DAILY;COUNT=3"}),
                   Utc(2027, 1, 1, 9),
                   true,
                   Utc(2027, 1, 2, 9),
                   {"RRULE:FREQ=DAILY;COUNT=2"}},
        SeriesCase{"TheLastOfACountEndsTheSeries",
                   Series({"DUE:20270101T090000Z", "RRULE:FREQ=DAILY;COUNT=1"}),
                   Utc(2027, 1, 1, 9),
                   true,
                   CTime(),
                   {}},
        SeriesCase{"UntilEndsTheSeries",
                   Series({"DUE:20270101T090000Z", "RRULE:FREQ=DAILY;UNTIL=20270101T235959Z"}),
                   Utc(2027, 1, 1, 9),
                   true,
                   CTime(),
                   {}},
        SeriesCase{"UntilLeavesTheOccurrencesBeforeIt",
                   Series({"DUE:20270101T090000Z", "RRULE:FREQ=DAILY;UNTIL=20270102T235959Z"}),
                   Utc(2027, 1, 1, 9),
                   true,
                   Utc(2027, 1, 2, 9),
                   {"RRULE:FREQ=DAILY;UNTIL=20270102T235959Z"}},
        SeriesCase{
            "DateOnlyStaysADate",
            Series({"DTSTART;VALUE=DATE:20270105", "DUE;VALUE=DATE:20270106", "RRULE:FREQ=WEEKLY"}),
            Utc(2027, 1, 5, 15),
            false,
            Utc(2027, 1, 12, 15),
            {"DTSTART;VALUE=DATE:20270112", "DUE;VALUE=DATE:20270113"}},
        // Berlin leaves winter time on 2027-03-28: nine o'clock there stays nine o'clock.
        SeriesCase{"ItsOwnZoneAcrossDaylightSaving",
                   Series({"DUE;TZID=Europe/Berlin:20270322T090000", "RRULE:FREQ=WEEKLY"}),
                   Utc(2027, 3, 22, 8),
                   true,
                   Utc(2027, 3, 29, 7),
                   {"DUE;TZID=Europe/Berlin:20270329T090000"}},
        SeriesCase{"AnOccurrenceAnotherClientFinishedIsPassed",
                   Series({"DUE:20270101T090000Z", "RRULE:FREQ=DAILY"},
                          DoneOverride("RECURRENCE-ID:20270101T090000Z")),
                   Utc(2027, 1, 2, 9),
                   true,
                   Utc(2027, 1, 3, 9),
                   {"DUE:20270103T090000Z"}},
        SeriesCase{"AnOpenOverrideShowsItsOwnDate",
                   Series({"DUE:20270101T090000Z", "RRULE:FREQ=DAILY"},
                          OpenOverride("RECURRENCE-ID:20270101T090000Z", "DUE:20270101T120000Z")),
                   Utc(2027, 1, 1, 12),
                   true,
                   Utc(2027, 1, 2, 9),
                   {"DUE:20270102T090000Z", "RECURRENCE-ID:20270101T090000Z"}},
        SeriesCase{"AnExdateIsPassed",
                   Series({"DUE;VALUE=DATE:20270101", "RRULE:FREQ=DAILY",
                           "EXDATE;VALUE=DATE:20270101,20270102"}),
                   Utc(2027, 1, 2, 15),
                   false,
                   Utc(2027, 1, 3, 15),
                   {"DUE;VALUE=DATE:20270104"}},
        // 2027-01-01 is a Friday: Sunday's rule comes first, the move keeps both rules.
        SeriesCase{"EveryRuleOfSeveralGivesOccurrences",
                   Series({"DUE:20270101T090000Z", "RRULE:FREQ=WEEKLY;BYDAY=WE",
                           "RRULE:FREQ=WEEKLY;BYDAY=SU"}),
                   Utc(2027, 1, 1, 9),
                   true,
                   Utc(2027, 1, 3, 9),
                   {"DUE:20270101T090000Z", "RRULE:FREQ=WEEKLY;BYDAY=WE",
                    "RRULE:FREQ=WEEKLY;BYDAY=SU", "EXDATE:20270101T090000Z"}},
        SeriesCase{
            "RdatesJoinTheRule",
            Series({"DUE:20270101T090000Z", "RRULE:FREQ=WEEKLY;COUNT=2", "RDATE:20270103T090000Z"}),
            Utc(2027, 1, 1, 9),
            true,
            Utc(2027, 1, 3, 9),
            {"DUE:20270101T090000Z", "EXDATE:20270101T090000Z", "RRULE:FREQ=WEEKLY;COUNT=2"}}),
    [](const ::testing::TestParamInfo<SeriesCase>& info) { return std::string(info.param.name); });

// COUNT=2 gives January 1 and 2, and an override finishes each. The master has no completed status
// of its own, so the done state has to follow from having no occurrence left.
TEST(SeriesFinished, ASeriesWithNoOccurrenceLeftReadsAsDone) {
    ScopedTimeZone tz{"Asia/Tokyo"};
    const QByteArray object = Series(
        {"DUE:20270101T090000Z", "RRULE:FREQ=DAILY;COUNT=2", "LAST-MODIFIED:20270102T000000Z"},
        DoneOverride("RECURRENCE-ID:20270101T090000Z") +
            DoneOverride("RECURRENCE-ID:20270102T090000Z"));
    const std::optional<RemoteTask> read = ReadVTodo(object, kNow, nullptr);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->task.state, TASK_DONE);
    // This is the master's LAST-MODIFIED, not the COMPLETED of the overrides, which is 2026-12-30.
    EXPECT_EQ(read->task.doneTime.GetTime(), Utc(2027, 1, 2).GetTime());
    EXPECT_TRUE(MoveSeriesOn(object, kNow).isEmpty());
}

// Its last occurrence finished here after another client finished the ones before: the device
// that ended it shows that occurrence done, and every other reads the same date (not its first).
TEST(SeriesFinished, ASeriesEndedReadsAtTheOccurrenceItEndedAt) {
    ScopedTimeZone tz{"Asia/Tokyo"};
    // The master is completed but its DUE still names January 1. The overrides account for the 1st
    // and the 2nd, which leaves the third of COUNT=3 as the one the series ended at.
    const QByteArray object = Series({"DUE:20270101T090000Z", "RRULE:FREQ=DAILY;COUNT=3",
                                      "STATUS:COMPLETED", "COMPLETED:20270103T100000Z"},
                                     DoneOverride("RECURRENCE-ID:20270101T090000Z") +
                                         DoneOverride("RECURRENCE-ID:20270102T090000Z"));
    const std::optional<RemoteTask> read = ReadVTodo(object, kNow, nullptr);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->task.state, TASK_DONE);
    EXPECT_EQ(read->task.time, Utc(2027, 1, 3, 9));
}

TEST(SeriesFinished, TheMoveKeepsOverridesAndEveryLineItDoesNotMove) {
    ScopedTimeZone tz{"Asia/Tokyo"};
    // This override lies beyond the date the series moves to, so it is still to come and must
    // survive the move byte for byte.
    const QByteArray open = Lines({"BEGIN:VTODO", "UID:series-1", "DTSTAMP:20261201T000000Z",
                                   "RECURRENCE-ID:20270105T090000Z", "SUMMARY:水やり (鉢だけ)",
                                   "DUE:20270105T120000Z", "END:VTODO"});
    const QByteArray object = Series(
        {"DUE:20270101T090000Z", "RRULE:FREQ=DAILY", "CATEGORIES:庭", "X-OTHER:kept", "SEQUENCE:4"},
        DoneOverride("RECURRENCE-ID:20270102T090000Z") + open);
    const QByteArray moved = MoveSeriesOn(object, kNow);
    ASSERT_FALSE(moved.isEmpty());
    // The override that finished the 2nd passes it: the series moves to the 3rd.
    EXPECT_TRUE(moved.contains("DUE:20270103T090000Z\r\n")) << moved.toStdString();
    // The object came with SEQUENCE:4, and a move adds one to what is there rather than starting
    // again at 1.
    EXPECT_TRUE(moved.contains("SEQUENCE:5\r\n"));
    EXPECT_TRUE(moved.contains(DoneOverride("RECURRENCE-ID:20270102T090000Z")));
    EXPECT_TRUE(moved.contains(open));
    // Searched as one piece, which also shows that the two lines keep their order and nothing is
    // put between them.
    EXPECT_TRUE(moved.contains("CATEGORIES:庭\r\nX-OTHER:kept\r\n"));
}

// The date of an occurrence an override holds, moved here, is that occurrence's: the override
// takes it, the series and every other line stay.
TEST(SeriesFinished, ADateMovedHereAtAnOverriddenOccurrenceMovesTheOverride) {
    ScopedTimeZone tz{"Asia/Tokyo"};
    // The rule puts this occurrence at 09:00 and the override has moved it to 12:00, so the task
    // read from it shows noon.
    const QByteArray object =
        Series({"DUE:20270101T090000Z", "RRULE:FREQ=DAILY"},
               OpenOverride("RECURRENCE-ID:20270101T090000Z", "DUE:20270101T120000Z"));
    std::optional<RemoteTask> read = ReadVTodo(object, kNow, nullptr);
    ASSERT_TRUE(read);
    Task moved = read->task;
    // Only the date changes, from 12:00 to 15:00; the rest of the task is as it was read.
    moved.time = Utc(2027, 1, 1, 15);
    const QByteArray updated = UpdateVTodo(object, moved, kSyncTime, 0, kNow);
    ASSERT_FALSE(updated.isEmpty());
    read = ReadVTodo(updated, kNow, nullptr);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->task.time.GetTime(), moved.time.GetTime());
    // The expected override comes from the same helper with another DUE, so its other lines must
    // be unchanged. Its RECURRENCE-ID still says 09:00: that is the slot it replaces, and changing
    // it would cut the override loose from its occurrence.
    EXPECT_TRUE(
        updated.contains(OpenOverride("RECURRENCE-ID:20270101T090000Z", "DUE:20270101T150000Z")))
        << updated.toStdString();
    // Had the master's DUE moved instead, each later occurrence would have moved to 15:00 with it.
    EXPECT_TRUE(updated.contains("DUE:20270101T090000Z\r\nRRULE:FREQ=DAILY\r\n"));
}

TEST(SeriesFinished, TheOccurrenceDoneIsATaskOfItsOwnWithoutTheRecurrence) {
    ScopedTimeZone tz{"Asia/Tokyo"};
    // Only standard time is defined, one hour ahead of UTC, which is enough for the January dates
    // used here.
    const QByteArray zone =
        Lines({"BEGIN:VTIMEZONE", "TZID:Europe/Berlin", "BEGIN:STANDARD", "DTSTART:19701025T030000",
               "TZOFFSETFROM:+0200", "TZOFFSETTO:+0100", "END:STANDARD", "END:VTIMEZONE"});
    // Weekly from Monday, January 4: the EXDATE removes the 4th, and the override finishes the
    // 18th (08:00 UTC is 09:00 in Berlin). The first occurrence still to do is therefore January
    // 11.
    QByteArray object =
        Series({"DUE;TZID=Europe/Berlin:20270104T090000", "RRULE:FREQ=WEEKLY",
                "EXDATE;TZID=Europe/Berlin:20270104T090000", "CATEGORIES:庭", "BEGIN:VALARM",
                "ACTION:DISPLAY", "TRIGGER:-PT10M", "DESCRIPTION:水やり", "END:VALARM"},
               DoneOverride("RECURRENCE-ID:20270118T080000Z"));
    object.replace("BEGIN:VTODO", zone + "BEGIN:VTODO");
    const std::optional<RemoteTask> read = ReadVTodo(object, kNow, nullptr);
    ASSERT_TRUE(read);
    Task done = read->task;
    done.state = TASK_DONE;
    // Two hours after the occurrence's due time, so that a mix-up of the two would show.
    done.doneTime = Utc(2027, 1, 11, 10);

    // Builds the separate task from the whole series object, the new UID and the task as finished
    // here. Reading it back below shows that it stands as an object by itself.
    const QByteArray finished = FinishedOccurrence(object, "copy-1", done, 7, kNow);
    ASSERT_FALSE(finished.isEmpty());
    const std::optional<RemoteTask> copy = ReadVTodo(finished, kNow, nullptr);
    ASSERT_TRUE(copy);
    // A UID of its own keeps the copy apart from the series, which lives on under series-1.
    EXPECT_EQ(copy->uid, "copy-1");
    EXPECT_FALSE(copy->repeats);
    EXPECT_EQ(copy->task.state, TASK_DONE);
    EXPECT_EQ(copy->task.doneTime.GetTime(), done.doneTime.GetTime());
    // The occurrence's date, 09:00 in Berlin on January 11, and not the January 4 that the
    // master's DUE holds.
    EXPECT_EQ(copy->task.time.GetTime(), Utc(2027, 1, 11, 8).GetTime());
    EXPECT_EQ(copy->task.text, read->task.text);
    // The search covers the whole object, so it also shows that the override of the 18th was not
    // carried along. The zone above has no RRULE of its own that could be mistaken for the series'
    // rule.
    for (const char* gone : {"RRULE", "EXDATE", "RECURRENCE-ID", "VALARM", "UID:series-1"})
        EXPECT_FALSE(finished.contains(gone)) << gone;
    // DUE stays in its own zone and isn't turned into UTC, so the VTIMEZONE it refers to has to
    // come along with it.
    for (const char* kept : {"DUE;TZID=Europe/Berlin:20270111T090000\r\n", "TZID:Europe/Berlin\r\n",
                             "CATEGORIES:庭\r\n", "STATUS:COMPLETED\r\n"})
        EXPECT_TRUE(finished.contains(kept)) << kept << "\n" << finished.toStdString();
}

}  // namespace
