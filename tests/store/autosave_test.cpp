// The save after every change: a list with a file is written to it, an untitled one stays in
// memory, and a failed save is reported and leaves the document modified.
#include "store/autosave.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "store/quondadoc.h"
#include "support/file_bytes.h"
#include "support/scoped_hooks.h"
#include "support/task_table.h"

namespace {

constexpr int64_t kNow = 1735606800;  // 2024-12-31 10:00 in Tokyo

class AutoSaveTest : public ::testing::Test {
protected:
    AutoSaveTest() {
        AddTask(*doc, TaskOf("A", TASK_OPEN, 1, 1, 100, 200));
        AddTask(*doc, TaskOf("B", TASK_DONE, 0, 0, 300, 400));
        AddTask(*doc, TaskOf("C", TASK_EXCLUDED, 1, 0, 500, 600));
    }

    std::unique_ptr<CQuondaDoc> doc = std::make_unique<CQuondaDoc>();
    QTemporaryDir dir;
    ScopedHooks hooks;
};

TEST_F(AutoSaveTest, WritesEveryDocumentWithAPathWhateverItsTitle) {
    const QString path = dir.filePath(QStringLiteral("無題"));
    doc->SetPathName(path);
    doc->SetTitle(QStringLiteral("無題"));
    doc->SetModifiedFlag();
    EXPECT_TRUE(AutoSave(*doc));
    EXPECT_EQ(FileBytes(path), TableToBytes(*doc));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(hooks.messages().isEmpty());
}

TEST_F(AutoSaveTest, KeepsAnUntitledDocumentInMemoryAndModified) {
    doc->SetTitle(QStringLiteral("無題"));
    doc->SetModifiedFlag();
    EXPECT_TRUE(AutoSave(*doc));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(AutoSaveTest, AFailedSaveIsReportedAndLeavesTheDocumentModified) {
    // A folder where the file should be: nothing can replace it.
    const QString path = dir.filePath(QStringLiteral("list.qndlst"));
    ASSERT_TRUE(QDir().mkdir(path));
    doc->SetPathName(path);
    doc->SetTitle(QStringLiteral("list.qndlst"));
    // A change of the table, as a command makes it.
    SetTask(*doc, 0, TaskOf("A", TASK_DONE, 1, 1, 100, kNow));
    doc->SetModifiedFlag();
    EXPECT_FALSE(AutoSave(*doc));
    EXPECT_EQ(hooks.messages().size(), 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->m_state[0], TASK_DONE);
}

}  // namespace
