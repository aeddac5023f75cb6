// What a save replaces: the file a link points at, keeping the link and the file's permissions,
// under any name the system accepts, again and again; never a file the user may not write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "store/quondadoc.h"
#include "support/file_bytes.h"
#include "support/scoped_hooks.h"
#include "support/scoped_user.h"
#include "support/task_table.h"

namespace {

class SaveTarget : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        AddTask(*m_doc, TaskOf("saved", TASK_OPEN, 1, 1, 1700000000, 0));
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QStringList Entries(const QString& folder) const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CQuondaDoc> m_doc = std::make_unique<CQuondaDoc>();
    ScopedHooks m_hooks;
};

TEST_F(SaveTarget, LinksKeepPointingAtTheFileThatGetsTheContent) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("real")));
    Write(Path(QStringLiteral("real/list.qndlst")), "old");
    // A chain of two relative links, and one whose file does not exist yet.
    ASSERT_EQ(symlink("real/list.qndlst", QFile::encodeName(Path("link.qndlst")).constData()), 0);
    ASSERT_EQ(symlink("link.qndlst", QFile::encodeName(Path("chain.qndlst")).constData()), 0);
    ASSERT_EQ(symlink("real/new.qndlst", QFile::encodeName(Path("dangling.qndlst")).constData()),
              0);

    ASSERT_TRUE(m_doc->OnSaveDocument(Path(QStringLiteral("chain.qndlst"))));
    ASSERT_TRUE(m_doc->OnSaveDocument(Path(QStringLiteral("dangling.qndlst"))));
    EXPECT_EQ(m_hooks.messages(), QStringList());

    const QByteArray bytes = TableToBytes(*m_doc);
    EXPECT_EQ(FileBytes(Path(QStringLiteral("real/list.qndlst"))), bytes);
    EXPECT_EQ(FileBytes(Path(QStringLiteral("real/new.qndlst"))), bytes);
    EXPECT_EQ(QFileInfo(Path(QStringLiteral("chain.qndlst"))).symLinkTarget(),
              Path(QStringLiteral("link.qndlst")));
    EXPECT_EQ(QFileInfo(Path(QStringLiteral("link.qndlst"))).symLinkTarget(),
              Path(QStringLiteral("real/list.qndlst")));
    EXPECT_EQ(QFileInfo(Path(QStringLiteral("dangling.qndlst"))).symLinkTarget(),
              Path(QStringLiteral("real/new.qndlst")));
    EXPECT_EQ(Entries(Path(QStringLiteral("real"))),
              QStringList({QStringLiteral("list.qndlst"), QStringLiteral("new.qndlst")}));
}

TEST_F(SaveTarget, TheFileKeepsItsPermissions) {
    // A strict umask shows that the old file's bits, not the umask, decide.
    const mode_t umaskBefore = umask(077);
    for (const mode_t mode : {0600, 0640, 0644, 0700, 0755}) {
        const QString path = Path(QStringLiteral("list.qndlst"));
        Write(path, "old");
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0);
        EXPECT_TRUE(m_doc->OnSaveDocument(path));
        struct stat st;
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(FileBytes(path), TableToBytes(*m_doc));
    }
    // A new file gets what the umask leaves of 0666.
    umask(022);
    const QString fresh = Path(QStringLiteral("fresh.qndlst"));
    EXPECT_TRUE(m_doc->OnSaveDocument(fresh));
    struct stat st;
    ASSERT_EQ(stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    umask(umaskBefore);
}

TEST_F(SaveTarget, NamesAsLongAsTheSystemAllowsSaveAgainAndAgain) {
    const QString names[] = {
        QString(81, QChar(0x305F)) + QStringLiteral(".qndlst"),      // 250 bytes: 81 × た
        QString(248, QLatin1Char('x')) + QStringLiteral(".qndlst"),  // 255 bytes
    };
    ASSERT_EQ(QFile::encodeName(names[0]).size(), 250);
    ASSERT_EQ(QFile::encodeName(names[1]).size(), 255);
    for (const QString& name : names) {
        const QString path = Path(name);
        for (int round = 0; round < 3; ++round) {
            AddTask(*m_doc, TaskOf(FormatString("round %d", round)));
            ASSERT_TRUE(m_doc->OnSaveDocument(path)) << qPrintable(m_hooks.messages().join('\n'));
            EXPECT_EQ(FileBytes(path), TableToBytes(*m_doc));
        }
        CQuondaDoc reopened;
        EXPECT_TRUE(reopened.OnOpenDocument(path));
        EXPECT_TRUE(SameTables(reopened, *m_doc));
        EXPECT_EQ(Entries(m_dir.path()), QStringList(name));
        QFile::remove(path);
    }
}

TEST_F(SaveTarget, AWriteProtectedFileIsNotReplacedInAWritableFolder) {
    const QString path = Path(QStringLiteral("protected.qndlst"));
    Write(path, "old");
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
    // Anyone may create and rename files in the folder.
    ASSERT_EQ(chmod(QFile::encodeName(m_dir.path()).constData(), 0777), 0);
    {
        ScopedUnprivilegedUser user;
        EXPECT_FALSE(m_doc->OnSaveDocument(path));
    }
    EXPECT_EQ(m_hooks.messages(),
              QStringList(path + QStringLiteral(" へのアクセスは拒否されました。")));
    EXPECT_EQ(FileBytes(path), QByteArray("old"));
    EXPECT_EQ(Entries(m_dir.path()), QStringList(QStringLiteral("protected.qndlst")));
}

// A folder the user may write but not read (a drop box) can be neither locked nor synced; the
// file itself is synced, and the save goes through, the next one of its own file too.
TEST_F(SaveTarget, AFolderThatMayBeWrittenButNotReadStillSaves) {
    ASSERT_EQ(chmod(QFile::encodeName(m_dir.path()).constData(), 0711), 0);
    const QString folder = Path(QStringLiteral("dropbox"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("dropbox")));
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0333), 0);
    const QString path = folder + QStringLiteral("/list.qndlst");
    {
        ScopedUnprivilegedUser user;
        EXPECT_TRUE(m_doc->OnSaveDocument(path));
        m_doc->SetPathName(path, false);
        AddTask(*m_doc, TaskOf("again"));
        EXPECT_EQ(m_doc->SaveToOwnFile(), SaveResult::Saved);
    }
    EXPECT_EQ(m_hooks.messages(), QStringList());
    EXPECT_EQ(FileBytes(path), TableToBytes(*m_doc));
    // Readable again, so that the folder can be cleared whoever runs the tests.
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0700), 0);
    EXPECT_EQ(Entries(folder), QStringList(QStringLiteral("list.qndlst")));
}

}  // namespace
