/*
 * Checks the empty state of a document, both when just constructed and after OnNewDocument() has
 * cleared one in use.
 */
#include "store/quondadoc.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/task_table.h"

namespace {

TEST(TaskTable, FreshDocumentHasEmptySlots) {
    auto doc = std::make_unique<CQuondaDoc>();
    EXPECT_EQ(doc->m_count, 0);
    for (int slot = 0; slot < MAX_TASKS; ++slot) {
        ASSERT_EQ(TaskAt(*doc, slot), Task{}) << slot;
    }
}

TEST(TaskTable, NewDocumentEmptiesTheTableAndForgetsThePath) {
    auto doc = std::make_unique<CQuondaDoc>();
    // Task, path and modified flag are all set first, so the checks below cannot pass on a fresh
    // document's defaults.
    AddTask(*doc, TaskOf("gone", TASK_DONE, 1, 1, 1700000000, 1700003600));
    doc->SetPathName(QStringLiteral("/tmp/a.qndlst"));
    doc->SetModifiedFlag(true);

    EXPECT_TRUE(doc->OnNewDocument());
    EXPECT_EQ(doc->m_count, 0);
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_FALSE(doc->IsModified());
}

}  // namespace
