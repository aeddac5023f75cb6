/*
 * Saves a reminder memory to a file in a fresh temporary folder and loads it again. A load ends in
 * one of three ways: a memory, nothing with an empty error when no file is there, or nothing with
 * a reason when the bytes are bad. Old and damaged bytes are written straight to the path, past
 * the saver. The last test touches no file and checks only how paths are formed.
 */
#include "remind/remindermemory.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "framework/fileexception.h"
#include "support/file_bytes.h"
#include "support/scoped_disk_limits.h"

namespace {

class ReminderMemoryFile : public ::testing::Test {
protected:
    QString Path() const { return m_dir.filePath(QStringLiteral("list.state")); }
    QTemporaryDir m_dir;
};

// The first id has a different byte in every place, so swapped halves or a wrong byte order would
// show. The second key's time is negative, so the sign has to survive the file too.
ReminderMemory Sample() {
    ReminderMemory memory;
    memory.remindedUpTo = 1797382800;
    TaskId first, second;
    first.high = 0x0123456789abcdefull;
    first.low = 0xfedcba9876543210ull;
    second.high = 1;
    memory.snoozes = {{{first, 1797399000}, 1797399600}, {{second, -5}, 1797400000}};
    return memory;
}

void ExpectSame(const ReminderMemory& a, const ReminderMemory& b) {
    EXPECT_EQ(a.remindedUpTo, b.remindedUpTo);
    ASSERT_EQ(a.snoozes.size(), b.snoozes.size());
    for (size_t i = 0; i < a.snoozes.size(); ++i) {
        EXPECT_TRUE(a.snoozes[i].task == b.snoozes[i].task) << i;
        EXPECT_EQ(a.snoozes[i].at, b.snoozes[i].at) << i;
    }
}

TEST_F(ReminderMemoryFile, ReadsBackWhatWasSaved) {
    SaveReminderMemory(Path(), Sample());
    QString error;
    const std::optional<ReminderMemory> read = LoadReminderMemory(Path(), &error);
    ASSERT_TRUE(read) << error.toStdString();
    ExpectSame(*read, Sample());
}

// Snoozes were kept by text before tasks had identities: such a memory still says how far it
// told, and its snoozes, ten minutes long, are let go.
TEST_F(ReminderMemoryFile, AMemoryOfTextKeysKeepsHowFarItToldAndDropsItsSnoozes) {
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        // The snooze is a length-prefixed text key, the task's time and the moment to tell again,
        // 1797399600 - 1797399000 = 600 seconds later.
        out << quint32(0x51524d31) << quint32(1) << qint64(1797382800) << quint32(1)
            << QByteArray("会議") << qint64(1797399000) << qint64(1797399600);
    }
    WriteFileBytes(Path(), bytes);
    QString error;
    const std::optional<ReminderMemory> read = LoadReminderMemory(Path(), &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->remindedUpTo, 1797382800);
    EXPECT_TRUE(read->snoozes.empty());
}

TEST_F(ReminderMemoryFile, NoneIsNoMemoryAndNoError) {
    QString error;
    EXPECT_FALSE(LoadReminderMemory(Path(), &error));
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(ReminderMemoryFile, ADamagedOneIsNoMemoryWithTheReason) {
    SaveReminderMemory(Path(), Sample());
    const QByteArray whole = FileBytes(Path());
    QByteArray hugeCount = whole;
    // Four bytes of magic, four of version and eight of remindedUpTo put the count at offset 16;
    // 0x7f there claims over two thousand million snoozes.
    hugeCount[16] = '\x7f';  // the snoozes' count, high byte
    const QByteArray damaged[] = {whole.left(whole.size() - 3), QByteArray("QRM1junk"), hugeCount,
                                  whole + "more"};
    for (const QByteArray& bytes : damaged) {
        WriteFileBytes(Path(), bytes);
        QString error;
        EXPECT_FALSE(LoadReminderMemory(Path(), &error)) << bytes.toHex().toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(ReminderMemoryFile, AFailedSaveKeepsTheOneBefore) {
    ReminderMemory before;
    before.remindedUpTo = 42;
    SaveReminderMemory(Path(), before);
    {
        // Eight bytes do not even reach the count, so the save must fail partway. The limit ends
        // with the block, before the load.
        ScopedFileSizeLimit limit(8);
        EXPECT_THROW(SaveReminderMemory(Path(), Sample()), CFileException);
    }
    const std::optional<ReminderMemory> read = LoadReminderMemory(Path(), nullptr);
    ASSERT_TRUE(read);
    ExpectSame(*read, before);
    // A failed save must not leave a half-written file beside the list's own.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("list.state")});
}

TEST(ReminderMemoryPath, OnePerListUnderTheDataFolderBesideTheSyncState) {
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    // The variable belongs to the whole process, so it is put back once both paths are taken.
    qputenv("XDG_DATA_HOME", "/data-home");
    const QString a = ReminderMemoryPath(QStringLiteral("/lists/a.qndlst"));
    const QString b = ReminderMemoryPath(QStringLiteral("/lists/b.qndlst"));
    qputenv("XDG_DATA_HOME", before);
    EXPECT_TRUE(a.startsWith(QStringLiteral("/data-home/Quonda/reminders/"))) << a.toStdString();
    EXPECT_TRUE(a.endsWith(QStringLiteral(".state")));
    EXPECT_NE(a, b);
}

}  // namespace
