// The sync's state file: what is written is read back whole, and a damaged one reads as no state.
#include "sync/syncstate.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "store/taskcompare.h"
#include "support/platform.h"

namespace {

// Saves a sample state and loads it again, then gives the loader bytes it did not just write: a
// file in the older layout, a missing one and damaged ones. The sample varies its fields from item
// to item, so a field that is skipped, swapped or read from the wrong item shows up in the
// comparison. The last test looks only at where the state of a list file is kept.
SyncState SampleState() {
    SyncState state;
    state.collection = QUrl("http://127.0.0.1:5232/user/tasks/");
    state.syncToken = "http://radicale.org/ns/sync/abc";
    for (int i = 0; i < 3; ++i) {
        SyncedItem item;
        item.id = TaskId{uint64_t(i) + 1, 0x5eed};
        item.task.ledger.due = i == 0;
        item.uid = "uid-" + QByteArray::number(i);
        item.href = "/user/tasks/" + QString::fromLatin1(item.uid) + ".ics";
        item.etag = "\"e" + QByteArray::number(i) + "\"";
        // The explicit length keeps the zero byte inside the text; built from the pointer alone,
        // the string would end there. The first two bytes are not valid UTF-8, so a detour through
        // a decoded string would show as well.
        item.task.text = std::string("\x82\xa0 text\0with a zero", 18);
        item.task.state = i;
        item.task.mark = i & 1;
        item.task.showTime = 1;
        item.task.time = CTime(1735603200 + i);
        // A negative time checks that the sign survives.
        item.task.doneTime = CTime(-5);
        item.slot = 10 - i;
        item.sortOrder = 1000 * i;
        item.timeDerived = i == 1;
        item.goneThere = i == 2;
        state.items.push_back(item);
        // Item 1 has no stored object, so the file must be able to say that a copy is missing:
        // three items come back with two objects.
        if (i != 1) state.objects[item.href] = "BEGIN:VCALENDAR\r\n" + item.uid + "\r\n";
    }
    return state;
}

TEST(SyncState, WhatIsSavedIsReadBackWhole) {
    QTemporaryDir dir;
    // Neither folder exists yet, so saving has to create them.
    const QString path = dir.filePath("deep/folder/x.state");
    const SyncState saved = SampleState();
    SaveSyncState(path, saved);
    QString error;
    const std::optional<SyncState> read = LoadSyncState(path, &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->collection, saved.collection);
    EXPECT_EQ(read->syncToken, saved.syncToken);
    EXPECT_EQ(read->objects, saved.objects);
    ASSERT_EQ(read->items.size(), saved.items.size());
    for (size_t i = 0; i < saved.items.size(); ++i) {
        const SyncedItem& a = read->items[i];
        const SyncedItem& b = saved.items[i];
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.task.ledger.due, b.task.ledger.due);
        EXPECT_EQ(a.uid, b.uid);
        EXPECT_EQ(a.href, b.href);
        EXPECT_EQ(a.etag, b.etag);
        EXPECT_TRUE(SameInEffect(a.task, b.task));
        // Text and finish time are compared exactly as well, whatever SameInEffect lets pass as
        // equal.
        EXPECT_EQ(a.task.text, b.task.text);
        EXPECT_EQ(a.task.doneTime, b.task.doneTime);
        EXPECT_EQ(a.slot, b.slot);
        EXPECT_EQ(a.sortOrder, b.sortOrder);
        EXPECT_EQ(a.timeDerived, b.timeDerived);
        EXPECT_EQ(a.goneThere, b.goneThere);
    }
}

TEST(SyncState, AStateOfThePreviousVersionReadsWithoutIdentities) {
    // Version 1: no identity and no due flag after each task.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        // QDataStream writes as many bytes as the type has, so the casts are part of the layout.
        // The item's object follows its two flags without an href of its own; the reader files it
        // under the item's href.
        out << quint32(0x51534e43) << quint32(1) << QString("http://h/c/") << QByteArray("tok")
            << quint32(1) << QByteArray("u") << QString("/c/u.ics") << QByteArray("\"e\"")
            << QByteArray("text") << qint32(1) << qint32(1) << qint32(0) << qint64(1735603200)
            << qint64(1735603300) << qint32(4) << qint64(9) << false << false
            << QByteArray("BEGIN:VCALENDAR\r\n");
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("old.state");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the bytes to disk before the loader opens the same path.
    file.close();
    QString error;
    const std::optional<SyncState> read = LoadSyncState(path, &error);
    ASSERT_TRUE(read) << error.toStdString();
    ASSERT_EQ(read->items.size(), 1u);
    EXPECT_TRUE(read->items[0].id.IsNull());
    EXPECT_EQ(read->items[0].task.text, "text");
    EXPECT_EQ(read->items[0].slot, 4);
    EXPECT_EQ(read->objects.at("/c/u.ics"), "BEGIN:VCALENDAR\r\n");
}

TEST(SyncState, NoneOrDamagedReadsAsNoState) {
    QTemporaryDir dir;
    QString error;
    // A missing file is the normal case before a first sync: no state, and no error either. The
    // damaged files below must set one.
    EXPECT_FALSE(LoadSyncState(dir.filePath("missing.state"), &error));
    EXPECT_TRUE(error.isEmpty());

    const QString path = dir.filePath("x.state");
    SaveSyncState(path, SampleState());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    auto rewrite = [&](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray hugeCount = whole;
    // The count follows the magic, the version, the collection and the token.
    const int countAt = 4 + 4 + 4 + 2 * SampleState().collection.toString().size() + 4 +
                        SampleState().syncToken.size();
    // Numbers are stored with the high byte first, so the count of 3 becomes 0x7f000003, over two
    // thousand million items. The loader must report an error instead of believing it.
    hugeCount[countAt] = '\x7f';
    for (const Case& c :
         {Case{"Truncated", whole.left(whole.size() - 7)}, Case{"Trailing", whole + "x"},
          Case{"Empty", QByteArray()}, Case{"OtherFormat", "not a state at all"},
          Case{"HugeCount", hugeCount}}) {
        SCOPED_TRACE(c.name);
        rewrite(c.bytes);
        // Cleared so that a message from the case before cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(LoadSyncState(path, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(SyncState, EachListHasAPlaceOfItsOwnUnderTheDataFolder) {
    if (OnWindows())
        GTEST_SKIP() << "the data folder is %APPDATA%\\Quonda on Windows, not XDG_DATA_HOME "
                        "(ownfiles_win_test)";
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    // The list file must exist for the link to lead to something real. b.qndlst below is never
    // created and still gets a place of its own.
    QFile(dir.filePath("a.qndlst")).open(QIODevice::WriteOnly);
    QFile::link(dir.filePath("a.qndlst"), dir.filePath("link.qndlst"));
    const QString a = SyncStatePath(dir.filePath("a.qndlst"));
    EXPECT_TRUE(a.startsWith(dir.path() + "/Quonda/sync/"));
    // A link and a path with a dot in it lead to the same list, so they must share one state.
    EXPECT_EQ(SyncStatePath(dir.filePath("link.qndlst")), a);
    EXPECT_EQ(SyncStatePath(dir.path() + "/./a.qndlst"), a);
    EXPECT_NE(SyncStatePath(dir.filePath("b.qndlst")), a);
}

}  // namespace
