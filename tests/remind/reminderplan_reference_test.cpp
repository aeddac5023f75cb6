// The planner passes over most tasks without the calendar; checked here against the plainest
// reading of the rules, which asks the calendar for every task, on random tables in a zone with
// daylight saving.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "framework/ctime.h"
#include "remind/reminderplan.h"
#include "support/scoped_timezone.h"
#include "support/task_table.h"

namespace {

// The moment a task reminds at, or nothing if it never does. The emptiness test has to come before
// text[0] is looked at, and the range test before the calendar is asked.
std::optional<int64_t> ReferenceMoment(const Task& task, int minute) {
    const int64_t time = task.time.GetTime();
    if (task.state != TASK_OPEN || time < 0 || time > CTime::kLastShownTime || task.text.empty() ||
        task.text[0] == '-') {
        return std::nullopt;
    }
    if (task.showTime != 0) return time;
    const LocalTimeFields day = task.time.GetLocalFields();
    // Only the day is taken from the stored time; a minute of 1110 gives 18:30 on that day.
    const auto moment = MakeLocalTime(day.year, day.month, day.day, minute / 60, minute % 60, 0);
    if (!moment) return std::nullopt;
    return moment->GetTime();
}

TEST(ReminderPlanAgainstReference, SameDueSetAndNextMomentOnRandomTables) {
    ScopedTimeZone zone("Europe/Berlin");
    constexpr int64_t kStart = 1735686000;  // 2025-01-01 00:00 CET
    constexpr int64_t kSpan = 3 * 365 * 86400;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937_64 random(seed);
        const auto pick = [&random](int64_t from, int64_t to) {
            return std::uniform_int_distribution<int64_t>(from, to)(random);
        };
        auto doc = std::make_unique<CQuondaDoc>();
        std::vector<Task> tasks;
        const int count = static_cast<int>(pick(1, 400));
        // Crowded near a moment or spread over years, to meet both kinds of table.
        const int64_t centre = pick(kStart, kStart + kSpan);
        // Odd seeds scatter tasks up to three years either side of the centre, even seeds only
        // three days.
        const int64_t spread = seed % 2 ? kSpan : 3 * 86400;
        for (int i = 0; i < count; ++i) {
            Task task = TaskOf(CString());
            task.time = CTime(std::clamp<int64_t>(centre + pick(-spread, spread), -86400,
                                                  CTime::kLastShownTime + 86400));
            task.showTime = static_cast<int>(pick(0, 1));
            task.state = pick(0, 4) == 0 ? static_cast<int>(pick(1, 2)) : TASK_OPEN;
            // Now and then a heading or a task without text, which the board shows undated.
            const int64_t kind = pick(0, 9);
            task.text =
                kind == 0 ? CString() : FormatString(kind == 1 ? "-heading %d" : "task %d", i);
            // The same task goes to both sides in the same order, so index s here and slot s in
            // the document must mean one task.
            tasks.push_back(task);
            AddTask(*doc, task);
        }
        ReminderSettings settings;
        settings.dateOnlyMinute = static_cast<int>(pick(0, 24 * 60 - 1));
        ReminderMemory memory;
        const int64_t now = centre + pick(-spread, spread);
        // The mark is never later than now. Two seeds in three look back a day at most, the others
        // up to three years, which makes long due lists.
        memory.remindedUpTo = now - pick(0, seed % 3 ? 86400 : kSpan);

        std::vector<std::pair<int64_t, int>> expectedDue;
        std::optional<int64_t> expectedNext;
        for (int s = 0; s < count; ++s) {
            const std::optional<int64_t> at = ReferenceMoment(tasks[s], settings.dateOnlyMinute);
            if (!at) continue;
            // A moment equal to now is already due, and one equal to remindedUpTo was already
            // told: the window is open at its start and closed at its end.
            if (*at > now) {
                expectedNext = std::min(expectedNext.value_or(*at), *at);
            } else if (*at > memory.remindedUpTo) {
                // Moment first, slot second: the sort then gives earliest first, with ties in list
                // order.
                expectedDue.emplace_back(*at, s);
            }
        }
        std::sort(expectedDue.begin(), expectedDue.end());

        const ReminderPlan plan = PlanReminders(*doc, settings, memory, now);
        // Copied in the planner's own order and not sorted, so the comparison checks the order as
        // well.
        std::vector<std::pair<int64_t, int>> due;
        for (const DueReminder& d : plan.due) due.emplace_back(d.at, d.slot);
        ASSERT_EQ(due, expectedDue) << "seed " << seed;
        ASSERT_EQ(plan.next, expectedNext) << "seed " << seed;
    }
}

}  // namespace
