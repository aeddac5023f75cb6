/*
 * Checks the planner on written-out tables: given the tasks, the settings, the mark up to which
 * reminders were told and the present moment, it must return what is due now and the next moment
 * to wake for. Further tests follow the memory through a showing, the memory made when there is
 * none, and the keys that tie a snooze to its task. The last ones read and write the time of day
 * used for date-only tasks. Tests that depend on the local day set their time zone first, since
 * the same instant falls on different days elsewhere.
 */
#include "remind/reminderplan.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/ctime.h"
#include "support/scoped_timezone.h"
#include "support/task_table.h"

namespace {

// Instants written out in UTC seconds (from `date -d ... +%s`), so that the planner's own
// arithmetic is checked against the calendar and not against itself.
constexpr int64_t kTokyo1215_0900 = 1797292800;  // 2026-12-15 09:00 JST
constexpr int64_t kTokyo1216_0000 = 1797346800;  // 2026-12-16 00:00 JST
constexpr int64_t kTokyo1216_0900 = 1797379200;
constexpr int64_t kTokyo1216_1000 = 1797382800;
constexpr int64_t kTokyo1216_1430 = 1797399000;
constexpr int64_t kTokyo1217_0900 = 1797465600;
constexpr int64_t kMinute = 60;
constexpr int64_t kHour = 3600;
// No 29 February lies between the two dates, so 365 days land on the same day and hour.
constexpr int64_t kYear = 365 * 86400;  // 2026-12-16 to 2027-12-16

// Berlin's daylight-saving days of 2026: 23 hours on 29 March (02:00 CET -> 03:00 CEST), 25 on
// 25 October.
constexpr int64_t kBerlin0329_0000 = 1774738800;  // CET
// Two and a half hours after midnight, as 02:30 would be on an ordinary day; the clock reads 03:30
// by then.
constexpr int64_t kBerlin0329_0330 = 1774747800;  // CEST: where a skipped 02:30 lands
// Only eight hours after midnight. Adding nine hours to midnight would give 10:00, an hour late.
constexpr int64_t kBerlin0329_0900 = 1774767600;  // CEST
// Three and a half hours after midnight, as the hour from 02:00 is passed twice.
constexpr int64_t kBerlin1025_0230 = 1792891800;  // the second 02:30, CET
// Ten hours after that day's midnight. Adding nine hours to midnight would give 08:00, an hour
// early.
constexpr int64_t kBerlin1025_0900 = 1792915200;  // CET

// A task that shows its time and so reminds at exactly that second.
Task Timed(const char* text, int64_t at, int state = TASK_OPEN) {
    return TaskOf(text, state, 0, 1, at);
}

// With showTime at 0 the stored moment only names a day, so the cases pass midnight, 14:30 or noon
// freely and expect the same minute of the day from each.
Task DateOnly(const char* text, int64_t anyMomentOfTheDay, int state = TASK_OPEN) {
    Task task = Timed(text, anyMomentOfTheDay, state);
    task.showTime = 0;
    return task;
}

// One expected entry of the plan. As snoozed defaults to false, a row writes it only for a
// reminder that comes from a snooze.
struct Due {
    int slot;
    int64_t at;
    bool snoozed = false;
};

// The two lists are of different types, so both are turned into text and the texts compared; a
// failure then prints slots and seconds that can be read.
std::string Show(const std::vector<DueReminder>& due) {
    std::string out;
    for (const DueReminder& d : due) {
        out += "slot " + std::to_string(d.slot) + " at " + std::to_string(d.at) +
               (d.snoozed ? " snoozed" : "") + "; ";
    }
    return out;
}

// Must give exactly the same wording as the version above, or equal lists would compare as
// different.
std::string Show(const std::vector<Due>& due) {
    std::string out;
    for (const Due& d : due) {
        out += "slot " + std::to_string(d.slot) + " at " + std::to_string(d.at) +
               (d.snoozed ? " snoozed" : "") + "; ";
    }
    return out;
}

// One row of the table, filled in by position, so a new field belongs at the end with a default.
// Rows that use nine o'clock and no snoozes stop after next.
struct PlanCase {
    const char* name;
    const char* zone;
    std::vector<Task> tasks;
    // Moments up to and including this one count as told and are not due again.
    int64_t remindedUpTo;
    int64_t now;
    std::vector<Due> due;
    // The earliest moment after now, be it a task's or a snooze's; nothing when there is none to
    // wait for.
    std::optional<int64_t> next;
    int dateOnlyMinute = 9 * 60;
    // Each is written {{id, task time}, moment to tell again}; the inner pair is the key and must
    // match both the task's id and its present time.
    std::vector<Snooze> snoozes = {};
};

// GoogleTest finds this by the argument's type and prints the row's name in messages in place of
// its raw bytes.
void PrintTo(const PlanCase& c, std::ostream* os) {
    *os << c.name;
}

class ReminderPlanning : public ::testing::TestWithParam<PlanCase> {};

// The identity the cases give the task of this text.
TaskId Named(const CString& text) {
    // Made from the text alone, so a row can name a task in its snoozes before the document
    // exists. Two tasks with one text in a row would share an id.
    TaskId id;
    id.high = std::hash<std::string>()(text);
    id.low = 1;
    return id;
}

TEST_P(ReminderPlanning, GivesTheDueSetAndTheNextMoment) {
    const PlanCase& c = GetParam();
    // Set before any planning, as the planner needs the local day of date-only tasks.
    ScopedTimeZone zone(c.zone);
    auto doc = std::make_unique<CQuondaDoc>();
    // AddTask returns the slot it filled; the id there is then replaced by the one the row's
    // snoozes refer to.
    for (const Task& task : c.tasks) doc->m_ledger[AddTask(*doc, task)].id = Named(task.text);
    ReminderMemory memory;
    memory.remindedUpTo = c.remindedUpTo;
    memory.snoozes = c.snoozes;
    ReminderSettings settings;
    settings.dateOnlyMinute = c.dateOnlyMinute;

    const ReminderPlan plan = PlanReminders(*doc, settings, memory, c.now);

    EXPECT_EQ(Show(plan.due), Show(c.due));
    EXPECT_EQ(plan.next, c.next);
}

// The id of every task 会議 in the rows below, which is what lets their snoozes find it.
const TaskId kTold = Named("会議");

// Some rows worked through. One second before 14:30 nothing is due and next is 14:30; at 14:30 it
// is due and next is empty. At 14:30:59 slots 0, 1 and 3 of 14:30 come before slot 2 of 14:30:30,
// since the moment outranks the slot. A snooze keyed to 14:30 on the 16th is dropped once its task
// stands at 09:00 on the 17th, and that new time becomes next. Without a snooze, a task told at
// its moment stays silent. Row names become part of the test names, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReminderPlanning,
    ::testing::Values(
        PlanCase{"TimedTaskWaitsForItsSecond",
                 "Asia/Tokyo",
                 {Timed("会議", kTokyo1216_1430)},
                 kTokyo1216_1000,
                 kTokyo1216_1430 - 1,
                 {},
                 kTokyo1216_1430},
        PlanCase{"TimedTaskDueAtItsTime",
                 "Asia/Tokyo",
                 {Timed("会議", kTokyo1216_1430)},
                 kTokyo1216_1000,
                 kTokyo1216_1430,
                 {{0, kTokyo1216_1430}},
                 std::nullopt},
        PlanCase{"DateOnlyTaskAtNineOnItsDay",
                 "Asia/Tokyo",
                 {DateOnly("買い物", kTokyo1216_1430)},
                 kTokyo1216_0000,
                 kTokyo1216_0900 - kHour,
                 {},
                 kTokyo1216_0900},
        PlanCase{"DateOnlyTaskAtTheTimeOfDaySet",
                 "Asia/Tokyo",
                 {DateOnly("買い物", kTokyo1216_0000)},
                 kTokyo1216_0000,
                 kTokyo1216_1000,
                 {},
                 kTokyo1216_0000 + 18 * kHour + 30 * kMinute,
                 18 * 60 + 30},
        PlanCase{"DateOnlyTaskAfterItsMomentTheSameDay",
                 "Asia/Tokyo",
                 {DateOnly("買い物", kTokyo1216_1430)},
                 kTokyo1216_0000,
                 kTokyo1216_1000,
                 {{0, kTokyo1216_0900}},
                 std::nullopt},
        PlanCase{"FinishedAndExcludedNeverDue",
                 "Asia/Tokyo",
                 {Timed("済み", kTokyo1216_0900, TASK_DONE),
                  DateOnly("除外", kTokyo1216_1430, TASK_EXCLUDED),
                  Timed("後で済み", kTokyo1217_0900, TASK_DONE)},
                 kTokyo1216_0000,
                 kTokyo1216_1000,
                 {},
                 std::nullopt},
        PlanCase{"HeadingsAndTasksWithoutTextNeverDue",
                 "Asia/Tokyo",
                 {Timed("-見出し", kTokyo1216_0900), DateOnly("-", kTokyo1216_1430),
                  Timed("", kTokyo1216_0900), Timed("-明日", kTokyo1217_0900)},
                 kTokyo1216_0000,
                 kTokyo1216_1000,
                 {},
                 std::nullopt},
        PlanCase{
            "TimesThatCannotBeBrokenDownNeverDue",
            "Asia/Tokyo",
            {Timed("前", -1), DateOnly("前の日", -kHour), Timed("後", CTime::kLastShownTime + 1),
             DateOnly("後の日", CTime::kLastShownTime + kHour)},
            -2 * kHour,
            kTokyo1216_1000,
            {},
            std::nullopt},
        PlanCase{"WhatWasToldIsNotToldAgain",
                 "Asia/Tokyo",
                 {Timed("会議", kTokyo1216_0900), DateOnly("買い物", kTokyo1216_1430)},
                 kTokyo1216_0900,
                 kTokyo1216_1000,
                 {},
                 std::nullopt},
        PlanCase{"ManyAtTheSameMinuteAllDueInListOrder",
                 "Asia/Tokyo",
                 {Timed("一", kTokyo1216_1430), Timed("二", kTokyo1216_1430),
                  Timed("三", kTokyo1216_1430 + 30), Timed("四", kTokyo1216_1430),
                  Timed("明日", kTokyo1217_0900)},
                 kTokyo1216_1000,
                 kTokyo1216_1430 + 59,
                 {{0, kTokyo1216_1430},
                  {1, kTokyo1216_1430},
                  {3, kTokyo1216_1430},
                  {2, kTokyo1216_1430 + 30}},
                 kTokyo1217_0900},
        PlanCase{"ARestartTellsWhatCameDueMeanwhileEarliestFirst",
                 "Asia/Tokyo",
                 {DateOnly("今日", kTokyo1216_1430), Timed("昨日の昼", kTokyo1215_0900 + 3 * kHour),
                  DateOnly("明日", kTokyo1217_0900), Timed("昨日の朝", kTokyo1215_0900 - kHour)},
                 kTokyo1215_0900,
                 kTokyo1216_1000,
                 {{1, kTokyo1215_0900 + 3 * kHour}, {0, kTokyo1216_0900}},
                 kTokyo1217_0900},
        // Side by side, as a yearly task copied forward stands: each year's day is its own.
        PlanCase{"DateOnlyTasksOfTheSameDayInOtherYearsEachOnTheirOwn",
                 "Asia/Tokyo",
                 {DateOnly("今年", kTokyo1216_1430), DateOnly("来年", kTokyo1216_1430 + kYear),
                  DateOnly("今年も", kTokyo1216_0000)},
                 kTokyo1216_0000,
                 kTokyo1216_1000,
                 {{0, kTokyo1216_0900}, {2, kTokyo1216_0900}},
                 kTokyo1216_0900 + kYear},
        PlanCase{"ASnoozeComesDueAgain",
                 "Asia/Tokyo",
                 {Timed("会議", kTokyo1216_1430)},
                 kTokyo1216_1430,
                 kTokyo1216_1430 + 10 * kMinute,
                 {{0, kTokyo1216_1430 + 10 * kMinute, true}},
                 std::nullopt,
                 9 * 60,
                 {{{kTold, kTokyo1216_1430}, kTokyo1216_1430 + 10 * kMinute}}},
        PlanCase{"ASnoozeWaitsForItsMoment",
                 "Asia/Tokyo",
                 {Timed("会議", kTokyo1216_1430)},
                 kTokyo1216_1430,
                 kTokyo1216_1430 + kMinute,
                 {},
                 kTokyo1216_1430 + 10 * kMinute,
                 9 * 60,
                 {{{kTold, kTokyo1216_1430}, kTokyo1216_1430 + 10 * kMinute}}},
        PlanCase{"ASnoozeOfAFinishedTaskIsGone",
                 "Asia/Tokyo",
                 {Timed("会議", kTokyo1216_1430, TASK_DONE)},
                 kTokyo1216_1430,
                 kTokyo1216_1430 + 10 * kMinute,
                 {},
                 std::nullopt,
                 9 * 60,
                 {{{kTold, kTokyo1216_1430}, kTokyo1216_1430 + 10 * kMinute}}},
        PlanCase{"ASnoozeOfATaskGivenAnotherTimeIsGone",
                 "Asia/Tokyo",
                 {Timed("会議", kTokyo1217_0900)},
                 kTokyo1216_1430,
                 kTokyo1216_1430 + 10 * kMinute,
                 {},
                 kTokyo1217_0900,
                 9 * 60,
                 {{{kTold, kTokyo1216_1430}, kTokyo1216_1430 + 10 * kMinute}}},
        PlanCase{"DateOnlyOnTheDayOfTwentyThreeHours",
                 "Europe/Berlin",
                 {DateOnly("春", kBerlin0329_0000 + 12 * kHour)},
                 kBerlin0329_0000,
                 kBerlin0329_0000 + kHour,
                 {},
                 kBerlin0329_0900},
        PlanCase{"DateOnlyAtAMinuteTheClockSkips",
                 "Europe/Berlin",
                 {DateOnly("春", kBerlin0329_0900)},
                 kBerlin0329_0000,
                 kBerlin0329_0000 + kMinute,
                 {},
                 kBerlin0329_0330,
                 2 * 60 + 30},
        PlanCase{"DateOnlyOnTheDayOfTwentyFiveHours",
                 "Europe/Berlin",
                 {DateOnly("秋", kBerlin1025_0230)},
                 kBerlin1025_0230 - 3 * kHour,
                 kBerlin1025_0230,
                 {},
                 kBerlin1025_0900}),
    [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// A date that only dates its task (the editor's proposal kept, or past when the ledger first met
// it) never reminds; the due date beside it at the same moment does.
TEST(ReminderPlanningOfDueDates, OnlyADueDateReminds) {
    ScopedTimeZone zone("Asia/Tokyo");
    auto doc = std::make_unique<CQuondaDoc>();
    Task dated = Timed("dated", kTokyo1216_1000);
    // The only difference that matters between the two tasks: both stand at 10:00, inside the
    // window from 09:00 to 10:01, so without this flag both would be told.
    dated.ledger.due = false;
    AddTask(*doc, dated);
    AddTask(*doc, Timed("due", kTokyo1216_1000));
    const ReminderPlan plan = PlanReminders(
        *doc, ReminderSettings(), ReminderMemory{kTokyo1216_0900, {}}, kTokyo1216_1000 + kMinute);
    ASSERT_EQ(plan.due.size(), 1u);
    EXPECT_EQ(plan.due[0].slot, 1);
}

// What was told is kept as one mark in time, not as a flag on each task. Giving a task a time
// later than the mark is therefore enough to have it told again.
TEST(ReminderMemoryAfterShowing, AnEditedTimeArmsTheTaskAgain) {
    ScopedTimeZone zone("Asia/Tokyo");
    auto doc = std::make_unique<CQuondaDoc>();
    AddTask(*doc, Timed("会議", kTokyo1216_1000));
    ReminderMemory memory;
    memory.remindedUpTo = kTokyo1216_0900;
    const ReminderSettings settings;

    ReminderPlan plan = PlanReminders(*doc, settings, memory, kTokyo1216_1000);
    ASSERT_EQ(plan.due.size(), 1u);
    // Moves the mark from 09:00 to 10:00, the moment just planned for. Without this step the next
    // plan would tell the same task again.
    memory = MemoryAfterShowing(*doc, memory, kTokyo1216_1000);
    EXPECT_TRUE(PlanReminders(*doc, settings, memory, kTokyo1216_1000 + kMinute).due.empty());

    // The edit goes straight into the table and the memory is left alone: 14:30 lies after the
    // mark of 10:00, so the task waits again.
    doc->m_time[0] = CTime(kTokyo1216_1430);
    plan = PlanReminders(*doc, settings, memory, kTokyo1216_1000 + kMinute);
    EXPECT_TRUE(plan.due.empty());
    EXPECT_EQ(plan.next, kTokyo1216_1430);
    EXPECT_EQ(PlanReminders(*doc, settings, memory, kTokyo1216_1430).due.size(), 1u);
}

TEST(ReminderMemoryAfterShowing, KeepsOnlySnoozesStillToComeOfTasksStillOpen) {
    auto doc = std::make_unique<CQuondaDoc>();
    const TaskId one = doc->m_ledger[AddTask(*doc, Timed("一", kTokyo1216_0900))].id;
    const TaskId two = doc->m_ledger[AddTask(*doc, Timed("二", kTokyo1216_0900))].id;
    ReminderMemory memory;
    memory.remindedUpTo = kTokyo1216_0900;
    // Three fates at 10:00: the first snooze falls at that very moment and counts as told, the
    // second is still to come, and the third belongs to an id that no task in the table has.
    memory.snoozes = {{{one, kTokyo1216_0900}, kTokyo1216_1000},
                      {{two, kTokyo1216_0900}, kTokyo1216_1430},
                      {{TaskId::Random(), kTokyo1216_0900}, kTokyo1216_1430}};

    const ReminderMemory after = MemoryAfterShowing(*doc, memory, kTokyo1216_1000);

    EXPECT_EQ(after.remindedUpTo, kTokyo1216_1000);
    ASSERT_EQ(after.snoozes.size(), 1u);
    // The survivor is known by its id, since both tasks have the same time.
    EXPECT_EQ(after.snoozes[0].task.id, two);
}

// With no memory to go by, the mark is put just far enough back to take in the whole of today. A
// task due at 00:00:00 must still be told, and a moment equal to the mark is not, so the mark has
// to lie before midnight.
TEST(FreshReminderMemory, TellsWhatCameDueTodayButNotBefore) {
    ScopedTimeZone zone("Asia/Tokyo");
    auto doc = std::make_unique<CQuondaDoc>();
    AddTask(*doc, Timed("昨日", kTokyo1215_0900));
    AddTask(*doc, Timed("今日の零時", kTokyo1216_0000));
    AddTask(*doc, DateOnly("今日", kTokyo1216_1430));

    // At 10:00 the plan holds midnight's task and the date-only one at 09:00, by the default
    // settings; yesterday's 09:00 stays untold.
    const ReminderPlan plan = PlanReminders(*doc, ReminderSettings(),
                                            FreshReminderMemory(kTokyo1216_1000), kTokyo1216_1000);

    EXPECT_EQ(Show(plan.due), Show(std::vector<Due>{{1, kTokyo1216_0000}, {2, kTokyo1216_0900}}));
}

TEST(FreshReminderMemory, TodayBeginsAtTheFirstOfTwoMidnights) {
    // 2024-11-03 in Havana: at 01:00 CDT the clocks go back to 00:00 CST. A task due at the first
    // 00:30 (CDT) came due today, and at 00:45 CST it is still told. Asked for 00:00 of the day,
    // the C library answers with either midnight, as the offset of its last answer leads it: here
    // noon's, CST, as after a date-only task's moment on that day.
    ScopedTimeZone zone("America/Havana");
    // Seventy-five minutes before the 00:45 below, though the clock shows only fifteen. Counted
    // from the second midnight, this moment would lie thirty minutes before the day began and be
    // lost.
    constexpr int64_t kFirst0030 = 1730608200;
    constexpr int64_t kSecond0045 = 1730612700;
    auto doc = std::make_unique<CQuondaDoc>();
    AddTask(*doc, Timed("最初の零時半", kFirst0030));
    // Called for its effect on the C library, which keeps the offset of its last answer. It has to
    // come right before the fresh memory is made; another local time worked out in between could
    // lead the library to the other midnight and the test would prove less.
    ASSERT_TRUE(MakeLocalTime(2024, 11, 3, 12, 0, 0));

    const ReminderPlan plan =
        PlanReminders(*doc, ReminderSettings(), FreshReminderMemory(kSecond0045), kSecond0045);

    EXPECT_EQ(Show(plan.due), Show(std::vector<Due>{{0, kFirst0030}}));
}

// By identity: two tasks alike in text and time are two reminders, and a task moved or given
// another text is still the one reminded of.
TEST(ReminderKeys, FindTheOpenTaskWhereverItMovedAndWhateverItsText) {
    auto doc = std::make_unique<CQuondaDoc>();
    AddTask(*doc, Timed("会議", kTokyo1216_0900, TASK_DONE));
    AddTask(*doc, Timed("会議", kTokyo1216_0900));
    AddTask(*doc, Timed("会議", kTokyo1216_0900));
    // Taken before anything moves: a key holds the id and the time as they are now, not the slot.
    const ReminderKey second = ReminderKeyOf(*doc, 1);
    const ReminderKey third = ReminderKeyOf(*doc, 2);
    EXPECT_FALSE(second == third);
    // The task is still in the table with the same id and time; being finished is enough for it
    // not to be found.
    EXPECT_EQ(FindReminderTask(*doc, ReminderKeyOf(*doc, 0)), -1);  // finished
    std::swap(doc->m_text[1], doc->m_text[2]);
    // The ids live in the ledger, so swapping it is what moves the tasks. Time and state are alike
    // in both slots and need no swap.
    std::swap(doc->m_ledger[1], doc->m_ledger[2]);
    doc->m_text[1] = "打ち合わせ";
    // Key third was made from slot 2 and now leads to slot 1, in spite of the new text there.
    EXPECT_EQ(FindReminderTask(*doc, third), 1);
    EXPECT_EQ(FindReminderTask(*doc, second), 2);
    // Only the time changes and the id stays, so this shows that a key needs both to match. A
    // snooze set for the old time thus lapses by itself.
    doc->m_time[1] = CTime(kTokyo1216_1430);
    EXPECT_EQ(FindReminderTask(*doc, third), -1);  // another time, another reminder
}

// A text as typed and the minutes after midnight it stands for, or nothing if it must be refused.
struct TimeOfDayCase {
    const char* name;
    const char* text;
    std::optional<int> minute;
};

void PrintTo(const TimeOfDayCase& c, std::ostream* os) {
    *os << c.name;
}

class TimeOfDayReading : public ::testing::TestWithParam<TimeOfDayCase> {};

TEST_P(TimeOfDayReading, GivesMinutesAfterMidnightOrRefuses) {
    // Decoded from UTF-8 so that the full-width digits reach the reader as real characters; it
    // must refuse them although Unicode counts them as digits.
    EXPECT_EQ(ReadTimeOfDay(QString::fromUtf8(GetParam().text)), GetParam().minute);
}

// Accepted texts give hour * 60 + minute: 18:30 is 18 * 60 + 30 = 1110. The hour may have one
// digit but the minute needs two, so 9:00 passes and 9:5 does not. Spaces around the text are
// ignored, and 23:59 is the last time taken, 24:00 being refused.
INSTANTIATE_TEST_SUITE_P(Cases, TimeOfDayReading,
                         ::testing::Values(TimeOfDayCase{"OneDigitHour", "9:00", 540},
                                           TimeOfDayCase{"TwoDigitHour", "18:30", 1110},
                                           TimeOfDayCase{"Midnight", "0:00", 0},
                                           TimeOfDayCase{"LastMinute", "23:59", 1439},
                                           TimeOfDayCase{"SpacesAround", " 07:05 ", 425},
                                           TimeOfDayCase{"HourTooLarge", "24:00", std::nullopt},
                                           TimeOfDayCase{"MinuteTooLarge", "9:60", std::nullopt},
                                           TimeOfDayCase{"OneDigitMinute", "9:5", std::nullopt},
                                           TimeOfDayCase{"NoColon", "900", std::nullopt},
                                           TimeOfDayCase{"Sign", "-1:00", std::nullopt},
                                           TimeOfDayCase{"WideDigits", "９:００", std::nullopt},
                                           TimeOfDayCase{"Empty", "", std::nullopt}),
                         [](const ::testing::TestParamInfo<TimeOfDayCase>& info) {
                             return std::string(info.param.name);
                         });

// The writer must stay within what the reader accepts. Minute 5 is the telling one: it has to be
// written with a two-digit minute, as the reader refuses a single digit there.
TEST(TimeOfDayText, ReadsBackAsTheSameMinute) {
    for (int minute : {0, 5, 540, 1439}) {
        EXPECT_EQ(ReadTimeOfDay(TimeOfDayText(minute)), minute) << minute;
    }
    // The round trip would also pass with 09:00, so the form without a leading zero is checked on
    // its own.
    EXPECT_EQ(TimeOfDayText(540), QStringLiteral("9:00"));
}

}  // namespace
