/*
 * Pins down the starting state of a document's task table and what OnNewDocument leaves alone: the
 * tasks stay, while the path and the modified flag are reset.
 */
#include "store/quondadoc.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TaskTable, FreshDocumentHasEmptySlots) {
    auto doc = std::make_unique<CQuondaDoc>();
    EXPECT_EQ(doc->m_count, 0);
    for (int i = 0; i < MAX_TASKS; ++i) {
        // ASSERT stops at the first bad slot instead of reporting up to 10000 of them.
        ASSERT_TRUE(doc->m_text[i].empty()) << i;
        ASSERT_EQ(doc->m_state[i], TASK_OPEN) << i;
        ASSERT_EQ(doc->m_mark[i], 0) << i;
        ASSERT_EQ(doc->m_showTime[i], 0) << i;
        ASSERT_EQ(doc->m_time[i].GetTime(), 0) << i;
        ASSERT_EQ(doc->m_doneTime[i].GetTime(), 0) << i;
    }
    EXPECT_EQ(MAX_TASKS, 10000);
    EXPECT_EQ(TASK_OPEN, 0);
    EXPECT_EQ(TASK_DONE, 1);
    EXPECT_EQ(TASK_EXCLUDED, 2);
}

TEST(TaskTable, NewDocumentKeepsTheTableAndForgetsThePath) {
    auto doc = std::make_unique<CQuondaDoc>();
    doc->m_text[0] = "kept";
    doc->m_state[0] = TASK_DONE;
    doc->m_count = 1;
    doc->SetPathName(QStringLiteral("/tmp/a.qndlst"));
    // Set beforehand, so that the cleared flag below is the work of OnNewDocument and not just the
    // default.
    doc->SetModifiedFlag(true);

    EXPECT_TRUE(doc->OnNewDocument());
    EXPECT_EQ(doc->m_count, 1);
    EXPECT_EQ(doc->m_text[0], "kept");
    EXPECT_EQ(doc->m_state[0], TASK_DONE);
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_FALSE(doc->IsModified());
}

}  // namespace
