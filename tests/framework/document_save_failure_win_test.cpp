// The open and save steps on Windows, their failures caused for real: a read-only file, a file
// another program holds open without sharing, a missing folder; and names no code page holds.
// Nothing of the old file may be lost, and no temporary file may be left behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "framework/diskfile.h"
#include "framework/fileexception.h"
#include "framework/filestamp.h"
#include "store/quondadoc.h"
#include "support/file_bytes.h"
#include "support/scoped_hooks.h"
#include "support/task_table.h"
#include "support/taskfile_fixtures.h"
#include "support/windows_files.h"

namespace {

class WindowsSave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        AddTask(m_doc, TaskOf("牛乳を買う", 0, 0, 0, 1700000000, 1700000000));
        m_doc.SetModifiedFlag(true);
    }

    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // What the folder holds, hidden files included but for the save lock.
    QStringList Files() const {
        QStringList names =
            QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        names.removeAll(QStringLiteral(".quonda.lock"));
        return names;
    }

    static QString Message(const QString& path, const char* rest) {
        return QStringLiteral("message: ") + QDir::toNativeSeparators(path) +
               QString::fromUtf8(rest);
    }

    QTemporaryDir m_dir;
    CQuondaDoc m_doc;
};

TEST_F(WindowsSave, AReadOnlyFileIsNeitherReplacedNorLeftWithATemporaryBeside) {
    const QString path = Write(QStringLiteral("read-only.qndlst"), kExampleFile);
    ASSERT_TRUE(SetReadOnly(path, true));
    EXPECT_FALSE(MayWriteFile(path));
    ScopedHooks hooks;
    EXPECT_FALSE(m_doc.OnSaveDocument(path));
    EXPECT_EQ(hooks.events().filter(QStringLiteral("message")),
              QStringList(Message(path, " へのアクセスは拒否されました。")));
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(FileBytes(path), kExampleFile);
    EXPECT_EQ(Files(), QStringList(QStringLiteral("read-only.qndlst")));
    SetReadOnly(path, false);
}

// The new version is complete on the disk, but the old one cannot be replaced while another
// program holds it: the save fails, the old file stays, the new version is removed.
TEST_F(WindowsSave, AFileHeldOpenWithoutSharingKeepsItsContentAndTheSaveFails) {
    const QString path = Write(QStringLiteral("held.qndlst"), kExampleFile);
    {
        HeldWithoutSharing other(path);
        ASSERT_TRUE(other.ok());
        EXPECT_TRUE(MayWriteFile(path));
        ScopedHooks hooks;
        EXPECT_FALSE(m_doc.OnSaveDocument(path));
        const QStringList messages = hooks.events().filter(QStringLiteral("message"));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(
            messages[0] == Message(path, " へのアクセスは拒否されました。") ||
            messages[0].startsWith(QStringLiteral("message: ") + QDir::toNativeSeparators(path)))
            << messages[0].toStdString();
        EXPECT_TRUE(m_doc.IsModified());
        EXPECT_EQ(Files(), QStringList(QStringLiteral("held.qndlst")));
    }
    EXPECT_EQ(FileBytes(path), kExampleFile);
    // Once the other program lets go, the same save goes through.
    EXPECT_TRUE(m_doc.OnSaveDocument(path));
    EXPECT_EQ(Files(), QStringList(QStringLiteral("held.qndlst")));
}

TEST_F(WindowsSave, AFileHeldOpenWithoutSharingIsRefusedForReadingByCause) {
    const QString path = Write(QStringLiteral("held.qndlst"), kExampleFile);
    HeldWithoutSharing other(path);
    ASSERT_TRUE(other.ok());
    QFile file;
    try {
        OpenForReading(file, path);
        ADD_FAILURE() << "opened";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, FileErrorCause::SharingViolation);
    }
}

TEST_F(WindowsSave, FoldersAndDevicesAreNotOpenedAsLists) {
    const struct {
        QString path;
        FileErrorCause cause;
    } cases[] = {
        {m_dir.path(), FileErrorCause::AccessDenied},
        {QStringLiteral("NUL"), FileErrorCause::AccessDenied},
        {m_dir.filePath(QStringLiteral("no/such.qndlst")), FileErrorCause::BadPath},
        {m_dir.filePath(QStringLiteral("missing.qndlst")), FileErrorCause::FileNotFound},
    };
    for (const auto& c : cases) {
        QFile file;
        try {
            OpenForReading(file, c.path);
            ADD_FAILURE() << "opened " << c.path.toStdString();
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.path.toStdString();
        }
    }
    SaveFile onFolder(m_dir.path());
    EXPECT_THROW(onFolder.Open(), CFileException);
}

// Paths reach the file system as wide characters: a name in scripts the ANSI code page does not
// hold (a snowman, hangul, a character beyond the first plane) saves and opens as it is.
TEST_F(WindowsSave, NamesOutsideTheCodePageSaveAndOpenAsTheyAre) {
    const QString name = QStringLiteral("予定 ☃ 한글 \U0001D11E.qndlst");
    const QString path = m_dir.filePath(name);
    ASSERT_TRUE(m_doc.OnSaveDocument(path));
    EXPECT_EQ(Files(), QStringList(name));
    CQuondaDoc other;
    ASSERT_TRUE(other.OnOpenDocument(path));
    EXPECT_EQ(other.m_count, 1);
    EXPECT_EQ(other.m_text[0], m_doc.m_text[0]);
}

// The stamp tells versions apart: the save's own stamp is the file's, and a change by another
// program (a new version put in its place, or a write into it) is seen.
TEST_F(WindowsSave, TheStampSeesAReplacementAndAWriteByAnotherProgram) {
    const QString path = m_dir.filePath(QStringLiteral("list.qndlst"));
    SaveFile save(path);
    save.Open();
    ASSERT_EQ(save.Device().write(kExampleFile), kExampleFile.size());
    save.Commit();
    const FileStamp written = save.WrittenStamp();
    ASSERT_TRUE(written.exists);
    EXPECT_EQ(StampOfPath(path), written);
    EXPECT_NE(written.device, 0u);

    const QString other = Write(QStringLiteral("other.qndlst"), kExampleFile);
    ASSERT_TRUE(ReplaceByMove(other, path));
    const FileStamp replaced = StampOfPath(path);
    EXPECT_TRUE(ChangedOutside(written, replaced));
    EXPECT_NE(replaced.inode, written.inode);

    QFile append(path);
    ASSERT_TRUE(append.open(QIODevice::Append));
    append.write("x");
    append.close();
    EXPECT_TRUE(ChangedOutside(replaced, StampOfPath(path)));

    // A save that expects the version it knew refuses to write over another's.
    SaveFile late(path);
    late.Open();
    late.Device().write("late");
    EXPECT_THROW(late.Commit(&written), FileChangedOutside);
    EXPECT_EQ(FileBytes(path), kExampleFile + "x");
}

TEST_F(WindowsSave, AFullVolume) {
    GTEST_SKIP() << "wine offers no volume of limited size: its drives are folders of the host";
}

}  // namespace
