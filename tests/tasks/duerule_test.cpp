/*
 * Checks which tasks come due and at what moment. Each case puts one task into a fresh table, then
 * asks ComesDue whether it has a due moment and DueMoment which one, so the two must agree. Times
 * are fixed instants of 1 May 2024 in Tokyo.
 */
#include "tasks/duerule.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/ctime.h"
#include "framework/localdays.h"
#include "store/quondadoc.h"
#include "support/scoped_timezone.h"
#include "support/task_table.h"

namespace {

constexpr int64_t kTokyo0501_1500 = 1714543200;
constexpr int64_t kTokyo0501_0000 = 1714489200;
constexpr int64_t kTokyo0501_0900 = 1714521600;

TEST(DueRule, AHeadingIsATextThatBeginsWithAMinus) {
    EXPECT_TRUE(IsHeading("-仕事"));
    EXPECT_TRUE(IsHeading("-"));
    EXPECT_FALSE(IsHeading("仕事-"));
    EXPECT_FALSE(IsHeading(" -仕事"));
    EXPECT_FALSE(IsHeading(""));
}

TEST(DueRule, OnlyAnOpenDatedTaskComesDueAtItsTimeOrOnItsDay) {
    ScopedTimeZone zone("Asia/Tokyo");
    struct Case {
        const char* name;
        Task task;
        int dateOnlyMinute;
        std::optional<int64_t> due;
    };
    // dateOnlyMinute counts from local midnight and matters only when the time is not shown: 9 *
    // 60 turns 15:00 into 09:00 of the same day (1714489200 + 32400 = 1714521600), while the timed
    // task keeps 15:00 despite it. The last two cases lie one second outside the displayable
    // range, at -1 and just past kLastShownTime.
    const Case cases[] = {
        {"Timed", TaskOf("会議", TASK_OPEN, 0, 1, kTokyo0501_1500, 0), 9 * 60, kTokyo0501_1500},
        {"DateOnlyAtTheMinute", TaskOf("買物", TASK_OPEN, 0, 0, kTokyo0501_1500, 0), 9 * 60,
         kTokyo0501_0900},
        {"DateOnlyAtTheDaysStart", TaskOf("買物", TASK_OPEN, 0, 0, kTokyo0501_1500, 0), 0,
         kTokyo0501_0000},
        {"Heading", TaskOf("-仕事", TASK_OPEN, 0, 1, kTokyo0501_1500, 0), 0, std::nullopt},
        {"NoText", TaskOf("", TASK_OPEN, 0, 1, kTokyo0501_1500, 0), 0, std::nullopt},
        {"Done", TaskOf("会議", TASK_DONE, 0, 1, kTokyo0501_1500, kTokyo0501_1500), 0,
         std::nullopt},
        {"Excluded", TaskOf("会議", TASK_EXCLUDED, 0, 1, kTokyo0501_1500, 0), 0, std::nullopt},
        {"BeforeTheEpoch", TaskOf("古い", TASK_OPEN, 0, 1, -1, 0), 0, std::nullopt},
        {"PastTheCalendar", TaskOf("遠い", TASK_OPEN, 0, 1, CTime::kLastShownTime + 1, 0), 0,
         std::nullopt},
    };
    for (const Case& c : cases) {
        // A new table for each case keeps its task in slot 0, the slot asked about below.
        auto doc = std::make_unique<CQuondaDoc>();
        AddTask(*doc, c.task);
        LocalDays days;
        EXPECT_EQ(ComesDue(*doc, 0), c.due.has_value()) << c.name;
        EXPECT_EQ(DueMoment(*doc, 0, c.dateOnlyMinute, days), c.due) << c.name;
    }
}

}  // namespace
