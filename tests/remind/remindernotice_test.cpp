/*
 * Builds a small task table in Tokyo time, hands a list of due reminders to NoticesFor and checks
 * the summary, body and tasks of the notices that come back. Most tests make the due list straight
 * from the table with DueAll, so that only the wording and grouping are on trial; the last one
 * takes it from the planner. The last argument of NoticesFor says whether the program is catching
 * up, which makes it group sooner.
 */
#include "remind/remindernotice.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/codepage.h"
#include "support/scoped_timezone.h"
#include "support/task_table.h"
#include "support/whole_texts.h"

namespace {

constexpr int64_t kTokyo1216_1430 = 1797399000;  // 2026-12-16 14:30 JST
constexpr int64_t kTokyo0105_0905 = 1799107500;  // 2027-01-05 09:05 JST

class ReminderNotices : public ::testing::Test {
protected:
    int Add(const char* text, int64_t at, int showTime) {
        return AddTask(*m_doc, TaskOf(AnsiText(text), TASK_OPEN, 0, showTime, at));
    }
    static CString AnsiText(const char* utf8);
    // Calls every slot due at its own stored time, in slot order and whatever the clock says; a
    // date-only task keeps its stored moment here, not the minute from the settings.
    std::vector<DueReminder> DueAll() const {
        std::vector<DueReminder> due;
        for (int s = 0; s < m_doc->m_count; ++s) due.push_back({s, m_doc->m_time[s].GetTime()});
        return due;
    }

    ScopedTimeZone m_zone{"Asia/Tokyo"};
    std::unique_ptr<CQuondaDoc> m_doc = std::make_unique<CQuondaDoc>();
};

// The expected strings are Unicode while the table keeps code page bytes, so the test texts go
// through the same conversion.
CString ReminderNotices::AnsiText(const char* utf8) {
    return AnsiFromQString(QString::fromUtf8(utf8));
}

TEST_F(ReminderNotices, OneTaskShowsItsTextAndWhenItIsDue) {
    Add("会議の準備", kTokyo1216_1430, 1);
    Add("買い物", kTokyo0105_0905, 0);

    const std::vector<ReminderNotice> notices = NoticesFor(*m_doc, DueAll(), false);

    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].summary, QStringLiteral("会議の準備"));
    EXPECT_EQ(notices[0].body, QStringLiteral("期限 2026/12/16 14:30"));
    ASSERT_EQ(notices[0].tasks.size(), 1u);
    EXPECT_EQ(notices[0].tasks[0].itemTime, kTokyo1216_1430);
    EXPECT_EQ(notices[1].summary, QStringLiteral("買い物"));
    EXPECT_EQ(notices[1].body, QStringLiteral("期限 2027/01/05"));
}

TEST_F(ReminderNotices, ATextOverSeveralLinesShowsOnOne) {
    Add("一行目\r\n二行目\t終わり", kTokyo1216_1430, 1);
    // CR and LF each become a space, hence the two after the first line; the tab becomes one.
    EXPECT_EQ(NoticesFor(*m_doc, DueAll(), false)[0].summary,
              QStringLiteral("一行目  二行目 終わり"));
}

TEST_F(ReminderNotices, ATextKeptWholeShowsWholeAloneAndInAGroup) {
    for (const QString& text : WholeTexts())
        SetWholeText(*m_doc, Add("", kTokyo1216_1430, 1), text);
    const std::vector<DueReminder> due = DueAll();
    EXPECT_EQ(NoticesFor(*m_doc, {due[0]}, false)[0].summary, WholeTexts()[0]);
    EXPECT_TRUE(NoticesFor(*m_doc, due, false)[0].body.startsWith(WholeTexts()[0] + "\n" +
                                                                  WholeTexts()[1] + "\n"));
}

TEST_F(ReminderNotices, ManyAtOnceShowAsOneWithTheFirstTexts) {
    const char* texts[] = {"一", "二", "三", "四", "五"};
    for (const char* text : texts) Add(text, kTokyo1216_1430, 1);
    const std::vector<DueReminder> due = DueAll();

    // Three stay three notices, while five fold into one that lists three texts and counts the
    // other 5 - 3 = 2.
    const std::vector<DueReminder> three(due.begin(), due.begin() + 3);
    EXPECT_EQ(NoticesFor(*m_doc, three, false).size(), 3u);
    const std::vector<ReminderNotice> five = NoticesFor(*m_doc, due, false);

    ASSERT_EQ(five.size(), 1u);
    EXPECT_EQ(five[0].summary, QStringLiteral("期限の来たタスクが 5 件あります"));
    EXPECT_EQ(five[0].body, QStringLiteral("一\n二\n三\nほか 2 件"));
    EXPECT_EQ(five[0].tasks.size(), 5u);
}

TEST_F(ReminderNotices, CatchingUpShowsTwoOrMoreAsOne) {
    Add("昨日の会議", kTokyo1216_1430 - 86400, 1);
    Add("今日の会議", kTokyo1216_1430, 1);

    const std::vector<ReminderNotice> notices = NoticesFor(*m_doc, DueAll(), true);

    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].summary, QStringLiteral("期限の来たタスクが 2 件あります"));
    EXPECT_EQ(notices[0].body, QStringLiteral("昨日の会議\n今日の会議"));
    // With a single task there is nothing to gather, so even when catching up it keeps its own
    // text as summary.
    EXPECT_EQ(NoticesFor(*m_doc, {DueAll()[0]}, true).size(), 1u);
    EXPECT_EQ(NoticesFor(*m_doc, {DueAll()[0]}, true)[0].summary, QStringLiteral("昨日の会議"));
}

// Due at its moment and due again from an earlier 10分後 at once: one task all the same, in the
// count and in the texts of the one notice.
TEST_F(ReminderNotices, ATaskBothDueAndSnoozedCountsOnceInTheNotice) {
    Add("会議", kTokyo1216_1430, 1);
    Add("電話", kTokyo1216_1430 + 5 * 60, 1);
    ReminderMemory memory;
    // The mark stands at 13:30 and now is 14:40, so slot 0 comes due at 14:30 and by its snooze at
    // 14:40, with slot 1 between them at 14:35. Counting entries instead of tasks would announce
    // 3.
    memory.remindedUpTo = kTokyo1216_1430 - 3600;
    memory.snoozes = {{ReminderKeyOf(*m_doc, 0), kTokyo1216_1430 + 10 * 60}};

    const ReminderPlan plan =
        PlanReminders(*m_doc, ReminderSettings(), memory, kTokyo1216_1430 + 10 * 60);
    const std::vector<ReminderNotice> notices = NoticesFor(*m_doc, plan.due, true);

    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].summary, QStringLiteral("期限の来たタスクが 2 件あります"));
    EXPECT_EQ(notices[0].body, QStringLiteral("会議\n電話"));
    EXPECT_EQ(notices[0].tasks.size(), 2u);
}

}  // namespace
