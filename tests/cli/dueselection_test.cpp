// Which tasks `due` names and in what order, from tables of tasks and clocks in zones with and
// without daylight saving; and how --within reads its span.
#include "cli/dueselection.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "store/quondadoc.h"
#include "support/scoped_timezone.h"
#include "support/task_table.h"
#include "tasks/datetimetext.h"

namespace {

// Checks which tasks DueSlots picks and in what order, and separately how the command line reads
// the span given to --within. Each selection case sets a time zone, fills a document from a small
// table, turns its own clock and span into a limit with DueLimit, and compares the texts of the
// chosen slots with an expected list. The zone has to be set before any moment is read, since
// local dates become seconds through it. The span test works on ParseArguments alone and needs
// neither a document nor a clock.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// A moment: a local date and time in the editor's form, read in the case's zone; or "@" and
// seconds since the epoch, for the moments that form cannot name.
struct Moment {
    const char* text;
};

// Gives the epoch seconds of a moment. A local date is read in the zone in force at the call, so
// the same text gives different seconds under Tokyo and Berlin; the "@" form does not depend on
// the zone.
int64_t SecondsOf(Moment moment) {
    const std::string text = moment.text;
    // Takes a sign as well: "@-1" is one second before the epoch.
    if (text[0] == '@') return std::stoll(text.substr(1));
    const std::optional<CTime> time = ReadDateTimeText(text);
    EXPECT_TRUE(time) << text;
    // A text that cannot be read has already failed the test above; 0 only lets the case run on
    // without touching an empty optional.
    return time ? time->GetTime() : 0;
}

// Inside this namespace the name hides the program's own Task, which is what TaskOf makes from
// these fields.
struct Task {
    const char* text;
    Moment time;
    bool timed;  // shows its time; else its date only
    // Left out in most rows. A number is possible too, as in the row with state 3, which is
    // expected to be passed over like finished and excluded tasks.
    int state = TASK_OPEN;
};

struct DueCase {
    const char* name;
    const char* zone;
    Moment now;
    // Seconds counted from now. Some cases make now plus the span pass the largest int64_t, for
    // example a span of kMax, and still expect the tasks that can be shown to be named.
    std::optional<int64_t> within;  // none: the rest of today
    std::vector<Task> tasks;
    // Empty when nothing may be named, which is how the cases one second short of a day's start
    // are written.
    std::vector<const char*> due;  // the texts, in the order named
};

class DueSelection : public ::testing::TestWithParam<DueCase> {};

TEST_P(DueSelection, NamesTheDueTasksOverdueFirst) {
    const DueCase& c = GetParam();
    // Must stand before the loop and before now is read, as SecondsOf uses the zone for both.
    ScopedTimeZone zone(c.zone);
    auto doc = std::make_unique<CQuondaDoc>();
    for (const Task& task : c.tasks) {
        // Tasks take slots in the order of the table, which is the list order that decides between
        // equal moments.
        AddTask(*doc,
                TaskOf(task.text, task.state, 0, task.timed ? 1 : 0, SecondsOf(task.time), 0));
    }
    const CTime now(SecondsOf(c.now));
    std::vector<std::string> named;
    // Without a span the limit is the end of the local day. In Tokyo at 12:00 on 10 June a task at
    // 23:59:59 is in and one at 00:00:00 on the 11th is out.
    for (const int slot : DueSlots(*doc, now, DueLimit(now, c.within))) {
        named.push_back(doc->m_text[slot]);
    }
    // Compares membership and order at once. The expected pointers are turned into strings first,
    // so that characters are compared and not addresses.
    EXPECT_EQ(named, std::vector<std::string>(c.due.begin(), c.due.end()));
}

// An hour of elapsed time, not of the wall clock: on a change day the two differ, which is what
// the Berlin and Sao Paulo cases turn on.
constexpr int64_t kHour = 3600;

// A task showing its time is due at that second, a date-only task at the start of its day. So
// "today, date only", stored as 15:00, comes before "today 18:00", yet it is not overdue until its
// day has passed and sorts after "an hour ago". The limit itself is included: from 22:00 a span of
// 7200 seconds reaches 00:00 and names tomorrow's date-only task, while 7199 does not. Moments
// outside the calendar, such as -1 or 32535244800, are never named.
INSTANTIATE_TEST_SUITE_P(
    Cases, DueSelection,
    ::testing::Values(
        DueCase{"TodayAndBeforeWithoutWithin",
                "Asia/Tokyo",
                {"2024/06/10 12:00:00"},
                std::nullopt,
                {{"yesterday 08:00", {"2024/06/09 08:00:00"}, true},
                 {"today 18:00", {"2024/06/10 18:00:00"}, true},
                 {"today, date only", {"2024/06/10 15:00:00"}, false},
                 {"tomorrow, date only", {"2024/06/11 00:00:00"}, false},
                 {"tomorrow 00:00", {"2024/06/11 00:00:00"}, true},
                 {"today 23:59:59", {"2024/06/10 23:59:59"}, true}},
                {"yesterday 08:00", "today, date only", "today 18:00", "today 23:59:59"}},
        DueCase{"OnlyOpenTasksWithADatedRow",
                "Asia/Tokyo",
                {"2024/06/10 12:00:00"},
                std::nullopt,
                {{"finished", {"2024/06/01 08:00:00"}, true, TASK_DONE},
                 {"excluded", {"2024/06/01 08:00:00"}, true, TASK_EXCLUDED},
                 {"", {"2024/06/01 08:00:00"}, true},
                 {"-heading", {"2024/06/01 08:00:00"}, true},
                 {"open", {"2024/06/01 08:00:00"}, true},
                 {"state 3", {"2024/06/01 08:00:00"}, true, 3}},
                {"open"}},
        DueCase{
            "TimesThatCannotBeBrokenDownAreNeverDue",
            "Asia/Tokyo",
            {"2024/06/10 12:00:00"},
            kMax,
            {{"before the epoch", {"@-1"}, true},
             {"before the epoch, date only", {"@-1"}, false},
             {"past the calendar", {"@32535244800"}, true},
             {"past the calendar, date only", {"@32535244800"}, false},
             {"last shown instant", {"@32535244799"}, true},
             {"last shown day", {"@32535244799"}, false},
             {"the epoch, on a day that began before it", {"@0"}, false}},
            {"the epoch, on a day that began before it", "last shown day", "last shown instant"}},
        // A date-only task of today is not overdue, though its day began before now.
        DueCase{"OverdueOldestFirstThenByDueMoment",
                "Asia/Tokyo",
                {"2024/06/10 12:00:00"},
                2 * 24 * kHour,
                {{"in a day", {"2024/06/11 12:00:00"}, true},
                 {"an hour ago", {"2024/06/10 11:00:00"}, true},
                 {"yesterday, date only", {"2024/06/09 23:00:00"}, false},
                 {"yesterday 08:00", {"2024/06/09 08:00:00"}, true},
                 {"today, date only", {"2024/06/10 20:00:00"}, false},
                 {"tomorrow, date only", {"2024/06/11 20:00:00"}, false},
                 {"in three days", {"2024/06/13 12:00:00"}, true}},
                {"yesterday, date only", "yesterday 08:00", "an hour ago", "today, date only",
                 "tomorrow, date only", "in a day"}},
        DueCase{
            "EqualMomentsInListOrder",
            "Asia/Tokyo",
            {"2024/06/10 12:00:00"},
            std::nullopt,
            {{"b at 10", {"2024/06/10 10:00:00"}, true},
             {"a at 10", {"2024/06/10 10:00:00"}, true},
             {"d today", {"2024/06/10 18:00:00"}, false},
             {"c at midnight", {"2024/06/10 00:00:00"}, true},
             {"e today", {"2024/06/10 01:00:00"}, false},
             {"f later", {"2024/06/10 13:00:00"}, true},
             {"g later", {"2024/06/10 13:00:00"}, true}},
            {"c at midnight", "b at 10", "a at 10", "d today", "e today", "f later", "g later"}},
        DueCase{"NowIsDueAndNotOverdueTheLimitIsDue",
                "Asia/Tokyo",
                {"2024/06/10 12:00:00"},
                90 * 60,
                {{"past the limit", {"2024/06/10 13:30:01"}, true},
                 {"at the limit", {"2024/06/10 13:30:00"}, true},
                 {"now", {"2024/06/10 12:00:00"}, true},
                 {"a second ago", {"2024/06/10 11:59:59"}, true}},
                {"a second ago", "now", "at the limit"}},
        DueCase{"WithinReachingTheStartOfTomorrow",
                "Asia/Tokyo",
                {"2024/06/10 22:00:00"},
                2 * kHour,
                {{"tomorrow, date only", {"2024/06/11 18:00:00"}, false}},
                {"tomorrow, date only"}},
        DueCase{"WithinStoppingASecondShortOfTomorrow",
                "Asia/Tokyo",
                {"2024/06/10 22:00:00"},
                2 * kHour - 1,
                {{"tomorrow, date only", {"2024/06/11 18:00:00"}, false}},
                {}},
        // Berlin, 31 March 2024: 02:00 CET became 03:00 CEST; the day has 23 hours.
        DueCase{"TodayOfTwentyThreeHoursEndsAtItsMidnight",
                "Europe/Berlin",
                {"2024/03/31 10:00:00"},
                std::nullopt,
                {{"today 23:59", {"2024/03/31 23:59:00"}, true},
                 {"tomorrow 00:30", {"2024/04/01 00:30:00"}, true},
                 {"tomorrow, date only", {"2024/04/01 12:00:00"}, false}},
                {"today 23:59"}},
        // Berlin, 27 October 2024: 03:00 CEST became 02:00 CET; the day has 25 hours.
        DueCase{"TodayOfTwentyFiveHoursEndsAtItsMidnight",
                "Europe/Berlin",
                {"2024/10/27 12:00:00"},
                std::nullopt,
                {{"today 23:30", {"2024/10/27 23:30:00"}, true},
                 {"tomorrow, date only", {"2024/10/28 12:00:00"}, false},
                 {"today, date only", {"2024/10/27 23:00:00"}, false}},
                {"today, date only", "today 23:30"}},
        // 23:00 CET on the 30th is 22:00 UTC; the 31st begins an hour later, its noon only 11
        // hours after its midnight.
        DueCase{"DateOnlyTaskOfTheChangeDayAtItsMidnight",
                "Europe/Berlin",
                {"2024/03/30 23:00:00"},
                kHour,
                {{"change day, date only", {"2024/03/31 12:00:00"}, false}},
                {"change day, date only"}},
        DueCase{"DateOnlyTaskOfTheChangeDayNotASecondBefore",
                "Europe/Berlin",
                {"2024/03/30 23:00:00"},
                kHour - 1,
                {{"change day, date only", {"2024/03/31 12:00:00"}, false}},
                {}},
        // Sao Paulo, 4 November 2018: midnight was skipped, the day began at 01:00 (-02), an
        // hour after 23:00 (-03) of the 3rd.
        DueCase{"DayWhoseMidnightIsSkippedBeginsAtOne",
                "America/Sao_Paulo",
                {"2018/11/03 23:00:00"},
                kHour,
                {{"change day, date only", {"2018/11/04 12:00:00"}, false}},
                {"change day, date only"}},
        DueCase{"DayWhoseMidnightIsSkippedNotASecondBefore",
                "America/Sao_Paulo",
                {"2018/11/03 23:00:00"},
                kHour - 1,
                {{"change day, date only", {"2018/11/04 12:00:00"}, false},
                 {"today 23:59:59", {"2018/11/03 23:59:59"}, true}},
                {"today 23:59:59"}},
        // Sao Paulo, 16 February 2019: at midnight (-02) clocks went back to 23:00 (-03), so
        // 23:00 to 23:59 came twice. 1550370600 is the second 23:30.
        DueCase{"TodayWhoseLastHourComesTwice",
                "America/Sao_Paulo",
                {"2019/02/16 12:00:00"},
                std::nullopt,
                {{"the second 23:30", {"@1550370600"}, true},
                 {"tomorrow 00:00", {"2019/02/17 00:00:00"}, true}},
                {"the second 23:30"}},
        // A clock before the calendar has no today; past it, every task is behind.
        DueCase{"ClockBeforeTheCalendar",
                "Asia/Tokyo",
                {"@-100"},
                std::nullopt,
                {{"the epoch", {"@0"}, true}, {"the epoch, date only", {"@0"}, false}},
                {}},
        DueCase{"ClockPastTheCalendar",
                "Asia/Tokyo",
                {"@32535244900"},
                std::nullopt,
                {{"later", {"2024/06/10 12:00:00"}, true},
                 {"earlier, date only", {"2024/06/09 12:00:00"}, false}},
                {"earlier, date only", "later"}},
        DueCase{"WithinPastTheEndOfTime",
                "Asia/Tokyo",
                {"@9223372036854775000"},
                1000000,
                {{"last shown instant", {"@32535244799"}, true}},
                {"last shown instant"}}),
    [](const ::testing::TestParamInfo<DueCase>& info) { return std::string(info.param.name); });

struct SpanCase {
    const char* text;
    // A span of nothing is a usage error as well, so 0 never appears here.
    std::optional<int64_t> seconds;  // none: a usage error
};

TEST(DueWithin, ReadsPartsOfNumberAndUnitAndRefusesTheRest) {
    // Parts may come in any order and are added up: "1h30m" and "30m1h" are both 3600 + 1800 =
    // 5400. A zero part is fine while the sum is above zero, so "1h0m" is read and "0h0m" refused.
    // The largest week count gives 9223372036854460800, just under kMax, and one week more would
    // pass it. In "1s9223372036854775807s" each part fits and only the sum is too large.
    const SpanCase cases[] = {
        {"90m", 5400},
        {"1h30m", 5400},
        {"30m1h", 5400},
        {"1h0m", 3600},
        {"2d", 172800},
        {"1w", 604800},
        {"45s", 45},
        {"007s", 7},
        {"9223372036854775807s", kMax},
        {"15250284452471w", 15250284452471 * 604800},
        {"", std::nullopt},
        {"90", std::nullopt},
        {"m", std::nullopt},
        {"1h30", std::nullopt},
        {"0m", std::nullopt},
        {"0h0m", std::nullopt},
        {"1.5h", std::nullopt},
        {"-1h", std::nullopt},
        {"+1h", std::nullopt},
        {"1H", std::nullopt},
        {"1y", std::nullopt},
        {" 1h", std::nullopt},
        {"1h ", std::nullopt},
        {"1 h", std::nullopt},
        {"\xEF\xBC\x91h", std::nullopt},  // a full-width 1
        {"9223372036854775808s", std::nullopt},
        {"15250284452472w", std::nullopt},
        {"1s9223372036854775807s", std::nullopt},
    };
    for (const SpanCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The table holds UTF-8 bytes; decoded, the full-width digit arrives as one character that
        // is a digit to Unicode but is refused here.
        const QString text = QString::fromUtf8(c.text);
        // Both spellings of the option, once after the file and once before it, must give the same
        // result. The separate form also hands over values that begin with a dash, such as "-1h",
        // as the option's value.
        for (const QStringList& args : {QStringList{"due", "list.qndlst", "--within", text},
                                        QStringList{"due", "--within=" + text, "list.qndlst"}}) {
            const ParsedArguments parsed = ParseArguments(args);
            if (!c.seconds) {
                EXPECT_FALSE(parsed.request);
                // The command is known even when its arguments are refused.
                EXPECT_EQ(parsed.command, CliCommand::Due);
                // The message has to quote the span as the user typed it.
                EXPECT_TRUE(parsed.error.contains(text)) << parsed.error.toStdString();
                continue;
            }
            // ASSERT, because the next lines read through the optional.
            ASSERT_TRUE(parsed.request) << parsed.error.toStdString();
            EXPECT_EQ(parsed.request->within, c.seconds);
            EXPECT_EQ(parsed.request->file, QStringLiteral("list.qndlst"));
        }
    }
    const ParsedArguments plain = ParseArguments({"due", "list.qndlst"});
    ASSERT_TRUE(plain.request);
    // Absent stays absent and does not become 0: DueLimit takes none as the rest of today.
    EXPECT_EQ(plain.request->within, std::nullopt);
}

}  // namespace
