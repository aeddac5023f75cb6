/*
 * Tests the test helpers themselves, so that a failure elsewhere can be laid on the program rather
 * than on its fixtures. The table tests build documents through the task helpers and compare them
 * with literal bytes and fields; the last one replaces the global hook table inside a block and
 * looks at it again after the block.
 */
#include <gtest/gtest.h>

#include "framework/messagebox.h"
#include "support/scoped_hooks.h"
#include "support/task_table.h"

namespace {

TEST(TestSupport, ATaskAddedReadsBackAndWritesTheExampleFile) {
    CQuondaDoc doc;
    const Task task = TaskOf("abc", TASK_OPEN, 0, 1, 1700000000, 0);
    EXPECT_EQ(AddTask(doc, task), 0);
    EXPECT_EQ(TaskAt(doc, 0), task);
    // Little-endian throughout: count 1, text length 3 and "abc", then 00f15365, which is
    // 0x6553F100 or 1700000000, then showTime 1, mark 0 and state 0.
    EXPECT_EQ(TableToBytes(doc).toHex(),
              "0100000003616263"
              "0a00008000f1536500000000"
              "010000000000000000000000"
              "0a0000800000000000000000");
    CQuondaDoc other;
    EXPECT_FALSE(SameTables(doc, other));
    AddTask(other, task);
    EXPECT_TRUE(SameTables(doc, other));
    SetTask(other, 0, TaskOf("abd"));
    EXPECT_FALSE(SameTables(doc, other));
}

TEST(TestSupport, ATableOfTextsHoldsOpenTasksInOrder) {
    const auto doc = TableOf({"a", "b"});
    EXPECT_EQ(doc->m_count, 2);
    EXPECT_EQ(TaskAt(*doc, 0), (TaskOf("a", TASK_OPEN, 0, 0, 1735606800, 0)));
    EXPECT_EQ(TaskAt(*doc, 1), (TaskOf("b", TASK_OPEN, 0, 0, 1735606800, 0)));
}

TEST(TestSupport, AFullTableOfNumberedTasks) {
    const auto doc = FullTable([](int i) { return NumberedTask(i, "x", TASK_DONE); });
    EXPECT_EQ(doc->m_count, MAX_TASKS);
    // Every third task marked, every other one showing its time, hours and half hours apart.
    EXPECT_EQ(TaskAt(*doc, 3), (TaskOf("x", TASK_DONE, 1, 1, 1700010800, 1700005400)));
    // Slot 4: 4 % 3 is 1 and 4 % 2 is 0, so both flags are 0; the times are 1700000000 plus 14400
    // and plus 7200.
    EXPECT_EQ(TaskAt(*doc, 4), (TaskOf("x", TASK_DONE, 0, 0, 1700014400, 1700007200)));
}

TEST(TestSupport, ScopedHooksRecordAndRestore) {
    const auto before = FrameworkHooks().now();
    {
        ScopedHooks hooks;
        hooks.SetNow(42);
        hooks.AnswerQuestions(IDNO);
        EXPECT_EQ(CTime::GetCurrentTime().GetTime(), 42);
        // A box with only OK gives IDOK, whatever AnswerQuestions was told.
        EXPECT_EQ(AfxMessageBox("a", MessageIcon::Stop), IDOK);
        EXPECT_EQ(AfxMessageBox("b", MessageIcon::Question, MessageButtons::YesNoCancel), IDNO);
        ASSERT_EQ(hooks.messageBoxes().size(), 2u);
        EXPECT_EQ(hooks.messageBoxes()[0].icon, MessageIcon::Stop);
        EXPECT_EQ(hooks.messages(), QStringList({"a", "b"}));
    }
    EXPECT_GE(FrameworkHooks().now(), before);
    EXPECT_EQ(AfxMessageBox("c", MessageIcon::Stop, MessageButtons::YesNoCancel), IDCANCEL);
}

}  // namespace
