// Two writers of one list: a save that finds the file changed by the other merges by identity
// instead of asking. Changes to different tasks or fields are both kept; the same field changed
// on both keeps the later change and the other version as an excluded task.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "store/quondadoc.h"
#include "support/file_bytes.h"
#include "support/scoped_hooks.h"
#include "support/task_table.h"
#include "support/whole_texts.h"

namespace {

constexpr int64_t kMade = 1735603200;

class TwoWriters : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = m_dir.filePath(QStringLiteral("work.qndlst"));
        m_hooks.SetNow(kMade);
        CQuondaDoc start;
        AddTask(start, TaskOf("a", TASK_OPEN, 0, 0, kMade, 0));
        AddTask(start, TaskOf("b", TASK_OPEN, 0, 0, kMade + 60, 0));
        ASSERT_TRUE(start.OnSaveDocument(m_path));
        m_window = Open();
        m_cli = Open();
        // As the window's own: merge, else ask (here: give up).
        m_window->SetOutsideChangeHandler([this] {
            return m_window->MergeWithOwnFile() ? m_window->SaveToOwnFile() : SaveResult::Failed;
        });
    }
    std::unique_ptr<CQuondaDoc> Open() {
        auto doc = std::make_unique<CQuondaDoc>();
        EXPECT_TRUE(doc->OnOpenDocument(m_path));
        doc->SetPathName(m_path, false);
        return doc;
    }
    // The file's tasks as text and state, in order.
    std::vector<std::string> InFile() {
        auto doc = Open();
        std::vector<std::string> out;
        for (int s = 0; s < doc->m_count; ++s)
            out.push_back(doc->m_text[s] + "/" + std::to_string(doc->m_state[s]));
        return out;
    }

    QTemporaryDir m_dir;
    QString m_path;
    ScopedHooks m_hooks;
    std::unique_ptr<CQuondaDoc> m_window, m_cli;
};

TEST_F(TwoWriters, ChangesToDifferentTasksAreBothKeptWithoutAQuestion) {
    m_hooks.SetNow(kMade + 100);
    AddTask(*m_cli, TaskOf("added", TASK_OPEN, 0, 0, kMade + 100, 0));
    m_cli->m_state[0] = TASK_DONE;
    ASSERT_EQ(m_cli->SaveToOwnFile(), SaveResult::Saved);
    m_hooks.SetNow(kMade + 200);
    m_window->m_text[1] = "b edited";
    m_window->m_mark[0] = 1;  // another field of the task the other finished
    ASSERT_EQ(m_window->SaveToOwnFile(), SaveResult::Saved);
    EXPECT_TRUE(m_hooks.messages().isEmpty());
    EXPECT_EQ(InFile(), (std::vector<std::string>{"a/1", "b edited/0", "added/0"}));
    auto doc = Open();
    EXPECT_EQ(doc->m_mark[0], 1);
    EXPECT_EQ(doc->LastAttachment(), LedgerAttach::Matched);
    EXPECT_EQ(doc->m_ledger[1].id, m_window->m_ledger[1].id);
}

TEST_F(TwoWriters, TheSameFieldChangedOnBothKeepsTheLaterAndTheOtherAsExcluded) {
    // The window's edit came first, the other's later, but the window saves last.
    m_hooks.SetNow(kMade + 100);
    m_window->m_text[1] = "window's";
    m_window->NoteChanges();
    m_hooks.SetNow(kMade + 200);
    m_cli->m_text[1] = "other's";
    ASSERT_EQ(m_cli->SaveToOwnFile(), SaveResult::Saved);
    m_hooks.SetNow(kMade + 300);
    ASSERT_EQ(m_window->SaveToOwnFile(), SaveResult::Saved);
    EXPECT_EQ(InFile(), (std::vector<std::string>{"a/0", "other's/0", "window's/2"}));
}

// A text kept whole goes with the text it belongs to, whichever writer's that is, and the
// version that lost keeps its own.
TEST_F(TwoWriters, ATextKeptWholeGoesWithItsSideOfTheMerge) {
    m_hooks.SetNow(kMade + 100);
    SetWholeText(*m_cli, 0, WholeTexts()[1]);  // the other's edit of a
    SetWholeText(*m_cli, 1, WholeTexts()[2]);  // both edit b: the other first
    ASSERT_EQ(m_cli->SaveToOwnFile(), SaveResult::Saved);
    m_hooks.SetNow(kMade + 200);
    m_window->m_mark[0] = 1;
    SetWholeText(*m_window, 1, WholeTexts()[0]);
    m_window->SetModifiedFlag();
    ASSERT_EQ(m_window->SaveToOwnFile(), SaveResult::Saved);
    auto doc = Open();
    ASSERT_EQ(doc->m_count, 3);
    EXPECT_EQ(doc->ShownText(0), WholeTexts()[1]);
    EXPECT_EQ(doc->m_mark[0], 1);
    EXPECT_EQ(doc->ShownText(1), WholeTexts()[0]);
    EXPECT_EQ(doc->ShownText(2), WholeTexts()[2]);
    EXPECT_EQ(doc->m_state[2], TASK_EXCLUDED);
}

TEST_F(TwoWriters, WhatEitherLearntOfTheServerHoldingOrDeletingATaskIsKept) {
    // A sync in the other writer learnt of b, this writer's sync of a; the other also edited a.
    m_hooks.SetNow(kMade + 100);
    m_cli->m_text[0] = "a edited";
    m_cli->m_ledger[1].heldIn = 7;
    ASSERT_EQ(m_cli->SaveToOwnFile(), SaveResult::Saved);
    m_hooks.SetNow(kMade + 200);
    m_window->m_ledger[0].heldIn = 7;
    m_window->m_ledger[0].goneThere = true;
    m_window->SetModifiedFlag();
    ASSERT_EQ(m_window->SaveToOwnFile(), SaveResult::Saved);
    auto doc = Open();
    EXPECT_EQ(doc->m_text[0], "a edited");
    EXPECT_EQ(doc->m_ledger[0].heldIn, 7u);
    EXPECT_TRUE(doc->m_ledger[0].goneThere);
    EXPECT_EQ(doc->m_ledger[1].heldIn, 7u);
}

// Whether a date is due belongs to the item time: made a mere date here while the other
// writer made the other task's date due, both stand; made due and not on the two sides, the
// later wins as for any field.
TEST_F(TwoWriters, ADateMadeDueOrNotIsAChangeOfTheTimeForTheMerge) {
    m_hooks.SetNow(kMade + 100);
    m_cli->m_ledger[1].due = false;
    m_cli->SetModifiedFlag();
    ASSERT_EQ(m_cli->SaveToOwnFile(), SaveResult::Saved);
    m_hooks.SetNow(kMade + 200);
    m_window->m_ledger[0].due = false;
    m_window->m_ledger[0].SetChangedAt(TaskField::Time, kMade + 200);
    m_window->SetModifiedFlag();
    ASSERT_EQ(m_window->SaveToOwnFile(), SaveResult::Saved);
    auto doc = Open();
    ASSERT_EQ(doc->m_count, 2);
    EXPECT_FALSE(doc->IsDueDate(0));
    EXPECT_FALSE(doc->IsDueDate(1));

    // Both sides on task a: due again there first, a new time here later.
    auto other = Open();
    m_hooks.SetNow(kMade + 300);
    other->m_ledger[0].due = true;
    other->m_ledger[0].SetChangedAt(TaskField::Time, kMade + 300);
    other->SetModifiedFlag();
    ASSERT_EQ(other->SaveToOwnFile(), SaveResult::Saved);
    m_hooks.SetNow(kMade + 400);
    m_window->m_time[0] = CTime(kMade + 3600);
    ASSERT_EQ(m_window->SaveToOwnFile(), SaveResult::Saved);
    EXPECT_EQ(InFile(), (std::vector<std::string>{"a/0", "b/0", "a/2"}));
    auto last = Open();
    EXPECT_EQ(last->m_time[0].GetTime(), kMade + 3600);
    EXPECT_FALSE(last->IsDueDate(0));
}

TEST_F(TwoWriters, AFileThatCannotBeReadIsNoMergeAndTheQuestionStays) {
    WriteFileBytes(m_path, QByteArray("\x05\x00\x00\x00\x01", 5));
    m_window->m_text[0] = "kept here";
    EXPECT_FALSE(m_window->MergeWithOwnFile());
    EXPECT_EQ(m_window->m_text[0], "kept here");
    EXPECT_EQ(m_window->m_count, 2);
}

}  // namespace
