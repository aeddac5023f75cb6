// The sync's list over a task document: what the sync takes from the server reaches the file
// through the document's own save, with the server's change times in the ledger.
#include "sync/documentlist.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "store/quondadoc.h"
#include "support/scoped_hooks.h"
#include "sync/merge.h"

namespace {

constexpr int64_t kMade = 1735603200;  // 2024-12-31 09:00 JST
// Creation, the server's change ten minutes later and the sync an hour after creation are kept
// apart, so a wrong timestamp shows which clock it was taken from.
constexpr int64_t kThere = kMade + 600;
constexpr int64_t kSynced = kMade + 3600;

class DocumentList : public ::testing::Test {
protected:
    // Points XDG_DATA_HOME into the temporary directory before any document is opened or saved, so
    // what is stored under it stays out of the user's own data.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_savedData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", (m_dir.path() + "/data").toUtf8());
        m_path = m_dir.path() + "/work.qndlst";
        m_hooks.SetNow(kMade);
    }
    // A variable that was unset comes back empty, which the XDG rules treat the same way.
    void TearDown() override { qputenv("XDG_DATA_HOME", m_savedData); }

    // Reads the file into a new document, so what a test finds in it has been through the disk.
    std::unique_ptr<CQuondaDoc> Open() {
        auto doc = std::make_unique<CQuondaDoc>();
        EXPECT_TRUE(doc->OnOpenDocument(m_path));
        doc->SetPathName(m_path, false);
        return doc;
    }

    QTemporaryDir m_dir;
    QByteArray m_savedData;
    QString m_path;
    ScopedHooks m_hooks;
};

TEST_F(DocumentList, WhatTheSyncTakesKeepsTheServersTimesThroughTheSaveAndTheNextRead) {
    {
        CQuondaDoc made;
        for (const char* text : {"a", "b"}) {
            Task t;
            t.text = text;
            t.time = CTime(kMade);
            // The increment takes effect before SetTask runs, so m_count already includes the slot
            // being filled.
            made.SetTask(made.m_count++, t);
        }
        made.SetPathName(m_path, false);
        ASSERT_EQ(made.SaveToOwnFile(), SaveResult::Saved);
    }
    auto doc = Open();
    const TaskId known = doc->m_ledger[1].id;
    SyncedList list = SyncedListOf(*doc);

    // The server finished b at kThere and holds a task new here; the sync runs an hour later.
    std::vector<Task> table = list.read();
    ASSERT_EQ(table.size(), 2u);
    // The base says what both sides last agreed on. It equals the local task, so only the server's
    // copy of b has changed.
    SyncedItem synced;
    synced.id = known;
    synced.uid = "b";
    synced.href = "/c/b.ics";
    synced.task = table[1];
    synced.slot = 1;
    RemoteItem done;
    done.href = synced.href;
    done.uid = synced.uid;
    done.etag = "\"2\"";
    done.task = table[1];
    done.task.state = TASK_DONE;
    done.task.doneTime = CTime(kThere);
    done.lastModified = CTime(kThere);
    // This item has no base entry, which makes it new here. Its lastModified differs from its own
    // time, so the checks below can tell which of the two the ledger took.
    RemoteItem fresh;
    fresh.href = "/c/new.ics";
    fresh.uid = "new";
    fresh.task.text = "made there";
    fresh.task.time = CTime(kMade + 5);
    fresh.task.ledger.due = true;
    fresh.lastModified = CTime(kThere + 1);
    MergeInput in;
    // Task a is in neither base nor remote; it exists only in the local table.
    in.base = {synced};
    in.local = table;
    in.remote = {done, fresh};
    in.now = CTime(kSynced);
    in.newUid = [] { return QByteArray("n"); };
    // From here on the clock shows the sync's time; a change stamped with it instead of the
    // server's time would fail the checks below.
    m_hooks.SetNow(kSynced);
    const MergeResult merged = MergeSync(in);
    ASSERT_TRUE(merged.tableChanged);
    ASSERT_TRUE(list.apply(merged.table));

    auto again = Open();
    // The ledger must still belong to the file as apply() saved it, or the ids and times below
    // would mean nothing.
    EXPECT_EQ(again->LastAttachment(), LedgerAttach::Matched);
    ASSERT_EQ(again->m_count, 3);
    EXPECT_EQ(again->m_state[1], TASK_DONE);
    const LedgerEntry& finished = again->m_ledger[1];
    EXPECT_EQ(finished.id, known);
    EXPECT_EQ(finished.ChangedAt(TaskField::State), kThere);
    // Only the state changed on the server, so the text keeps its older time.
    EXPECT_EQ(finished.ChangedAt(TaskField::Text), kMade);
    const LedgerEntry& arrived = again->m_ledger[2];
    // The arrived task needs an id of its own, distinct from both tasks already in the list.
    EXPECT_FALSE(arrived.id.IsNull());
    EXPECT_NE(arrived.id, known);
    EXPECT_NE(arrived.id, again->m_ledger[0].id);
    EXPECT_EQ(arrived.created, kThere + 1);
    EXPECT_EQ(arrived.ChangedAt(TaskField::Text), kThere + 1);
    EXPECT_TRUE(again->IsDueDate(2));
}

}  // namespace
