// Saves that fail for real: a file-size limit, system calls made to fail by a preload library,
// a full file system, and kill -9 in the middle of a save. Each time the user must hear why and
// the old file must stay whole, with nothing left beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "store/quondadoc.h"
#include "support/file_bytes.h"
#include "support/scoped_disk_limits.h"
#include "support/scoped_hooks.h"
#include "support/task_table.h"

namespace {

const char kDiskFull[] = " へのアクセス中にディスクがいっぱいになりました。";
const char kHardIO[] = " へのアクセス中にハードウェア I/O エラーが報告されました。";
const char kChangedOutside[] =
    " は、読み込んだ後にほかのプログラムによって変更されています。上書きしませんでした。";

// The archive hands a file its bytes 64 KiB at a time: one write each.
constexpr qint64 kWriteSize = 64 * 1024;

// count tasks whose texts are textBytes of fill, so that two tables of one size differ.
std::unique_ptr<CQuondaDoc> Table(int count, int textBytes, char fill) {
    auto doc = std::make_unique<CQuondaDoc>();
    for (int i = 0; i < count; ++i) {
        AddTask(*doc, TaskOf(CString(static_cast<size_t>(textBytes), fill), i % 3, i % 2, 1,
                             1700000000 + i, 0));
    }
    return doc;
}

// About 850 KB: thirteen full writes and a short last one of 897 bytes.
std::unique_ptr<CQuondaDoc> LargeTable() {
    return Table(9803, 50, 'n');
}

// Two tasks in one short write.
std::unique_ptr<CQuondaDoc> SmallTable() {
    return Table(2, 20, 's');
}

class SaveFailure : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        UseFolder(m_dir.path());
    }

    // Saves a small old file into folder; later saves go there.
    void UseFolder(const QString& folder) {
        m_folder = folder;
        m_path = QDir(folder).filePath(QStringLiteral("list.qndlst"));
        auto old = Table(3, 10, 'o');
        m_oldBytes = TableToBytes(*old);
        ASSERT_TRUE(old->OnSaveDocument(m_path));
        ASSERT_EQ(FileBytes(m_path), m_oldBytes);
    }

    QStringList FolderEntries() const {
        return QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    void ExpectOldFileWhole() {
        EXPECT_EQ(FileBytes(m_path), m_oldBytes);
        EXPECT_EQ(FolderEntries(), QStringList(QStringLiteral("list.qndlst")));
    }

    // Saves doc and expects the failure to be reported with message after the path, once.
    void ExpectSaveFails(CQuondaDoc& doc, const char* message) {
        ScopedHooks hooks;
        doc.SetModifiedFlag(true);
        EXPECT_FALSE(doc.OnSaveDocument(m_path));
        EXPECT_EQ(hooks.messages(), QStringList(m_path + QString::fromUtf8(message)));
        ASSERT_EQ(hooks.messageBoxes().size(), 1u);
        EXPECT_EQ(hooks.messageBoxes()[0].icon, MessageIcon::Exclamation);
        EXPECT_TRUE(doc.IsModified());
    }

    struct ProbeRun {
        int exitCode;
        QString output;  // the messages the user would have read
        QString errors;
    };
    // Saves doc to the file of the folder in a small program of its own, under the preload
    // library set up by faults (QUONDA_FAIL_CALL and the like); with again, it saves to that
    // file once more as the document's own.
    ProbeRun RunSaveProbe(CQuondaDoc& doc, const std::map<const char*, QString>& faults,
                          bool again = false) {
        QTemporaryDir sourceDir;
        const QString source = sourceDir.filePath(QStringLiteral("source.qndlst"));
        EXPECT_TRUE(doc.OnSaveDocument(source));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUONDA_FAILING_CALLS));
        // The sanitizer runtime would refuse to start behind a preloaded library.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   QStringLiteral("verify_asan_link_order=0:detect_leaks=0"));
        env.insert(QStringLiteral("QUONDA_FAIL_UNDER"), QFileInfo(m_folder).canonicalFilePath());
        for (const auto& [name, value] : faults) env.insert(QString::fromLatin1(name), value);
        QStringList arguments{source, m_path};
        if (again) arguments << QStringLiteral("--again");
        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(QUONDA_SAVE_PROBE), arguments);
        EXPECT_TRUE(probe.waitForFinished(120000)) << qPrintable(probe.errorString());
        return {probe.exitCode(), QString::fromUtf8(probe.readAllStandardOutput()).trimmed(),
                QString::fromUtf8(probe.readAllStandardError())};
    }

    QTemporaryDir m_dir;
    QString m_folder;
    QString m_path;
    QByteArray m_oldBytes;
};

struct SizeLimit {
    std::string name;
    std::function<std::unique_ptr<CQuondaDoc>()> table;
    std::function<rlim_t(qint64 fileSize)> limit;
};
void PrintTo(const SizeLimit& c, std::ostream* os) {
    *os << c.name;
}

class FileSizeLimit : public SaveFailure, public ::testing::WithParamInterface<SizeLimit> {};

TEST_P(FileSizeLimit, RefusesTheSaveAndKeepsTheOldFile) {
    auto doc = GetParam().table();
    const qint64 size = TableToBytes(*doc).size();
    {
        ScopedFileSizeLimit limit(GetParam().limit(size));
        ASSERT_TRUE(limit.ok());
        ExpectSaveFails(*doc, kDiskFull);
    }
    ExpectOldFileWhole();
}

INSTANTIATE_TEST_SUITE_P(
    Writes, FileSizeLimit,
    ::testing::Values(
        SizeLimit{"TheOnlyWrite", SmallTable, [](qint64) { return rlim_t{0}; }},
        SizeLimit{"FirstWrite", LargeTable, [](qint64) { return rlim_t{0}; }},
        SizeLimit{"MiddleWritePartly", LargeTable, [](qint64) { return 3 * kWriteSize + 1000; }},
        // The last write gets all but its last byte through.
        SizeLimit{"LastByte", LargeTable, [](qint64 size) { return rlim_t(size - 1); }},
        SizeLimit{"WholeLastWrite", LargeTable,
                  [](qint64 size) { return rlim_t((size - 1) / kWriteSize) * kWriteSize; }}),
    [](const ::testing::TestParamInfo<SizeLimit>& info) { return info.param.name; });

// The save, run by a small program under the preload library that fails one system call.
struct InjectedFailure {
    std::string name;
    std::function<std::unique_ptr<CQuondaDoc>()> table;
    const char* call;
    int at;              // which call fails, 1 for the first
    bool fromLastWrite;  // at counts from the last write instead: 0 for the last one
    int error;
    const char* message;  // nullptr: the save succeeds
    bool replaced;        // the new file is in place afterwards
};
void PrintTo(const InjectedFailure& c, std::ostream* os) {
    *os << c.name;
}

class FailingSystemCall : public SaveFailure,
                          public ::testing::WithParamInterface<InjectedFailure> {};

TEST_P(FailingSystemCall, FailsTheSaveWithTheCause) {
    const InjectedFailure& c = GetParam();
    auto doc = c.table();
    const QByteArray newBytes = TableToBytes(*doc);
    const int writes = static_cast<int>((newBytes.size() + kWriteSize - 1) / kWriteSize);
    const ProbeRun run = RunSaveProbe(
        *doc, {{"QUONDA_FAIL_CALL", QString::fromLatin1(c.call)},
               {"QUONDA_FAIL_AT", QString::number(c.fromLastWrite ? writes + c.at : c.at)},
               {"QUONDA_FAIL_ERRNO", QString::number(c.error)}});
    if (c.message == nullptr) {
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output + run.errors);
        EXPECT_EQ(run.output, QString());
    } else {
        EXPECT_EQ(run.exitCode, 1) << qPrintable(run.output + run.errors);
        EXPECT_EQ(run.output, m_path + QString::fromUtf8(c.message));
    }
    EXPECT_EQ(FileBytes(m_path), c.replaced ? newBytes : m_oldBytes);
    EXPECT_EQ(FolderEntries(), QStringList(QStringLiteral("list.qndlst")));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, FailingSystemCall,
    ::testing::Values(
        InjectedFailure{"TheOnlyWrite", SmallTable, "write", 1, false, ENOSPC, kDiskFull, false},
        InjectedFailure{"FirstWrite", LargeTable, "write", 1, false, EIO, kHardIO, false},
        InjectedFailure{"MiddleWrite", LargeTable, "write", 7, false, EIO, kHardIO, false},
        InjectedFailure{"LastWrite", LargeTable, "write", 0, true, EDQUOT, kDiskFull, false},
        // There is no write after the last: the file then saves in full.
        InjectedFailure{"NoWriteAfterTheLast", LargeTable, "write", 1, true, EIO, nullptr, true},
        InjectedFailure{"Sync", SmallTable, "fdatasync", 1, false, EIO, kHardIO, false},
        InjectedFailure{"Close", SmallTable, "close", 1, false, EIO, kHardIO, false},
        // File systems that cannot sync at all: the save is as safe as they allow, and done.
        InjectedFailure{"SyncNotSupported", SmallTable, "fdatasync", 1, false, EINVAL, nullptr,
                        true},
        InjectedFailure{"FolderSyncNotSupported", SmallTable, "fsync", 1, false, EINVAL, nullptr,
                        true},
        // The file is in place, but it may not stay there after a power loss: the save is
        // not reported done.
        InjectedFailure{"FolderSync", SmallTable, "fsync", 1, false, EIO, kHardIO, true}),
    [](const ::testing::TestParamInfo<InjectedFailure>& info) { return info.param.name; });

// What a save records of the file it wrote decides whether the document's next save of its own
// file asks about a change made outside: a folder sync that failed after the rename leaves this
// save's file in place, which is no one else's change; a file another program put in place right
// after the rename is.
struct SaveThenOwnSave {
    std::string name;
    std::map<const char*, QString> faults;
    bool theirsAfterTheRename;
    QStringList messages;  // after the path
    int exitCode;          // of the own save
};
void PrintTo(const SaveThenOwnSave& c, std::ostream* os) {
    *os << c.name;
}

class OwnSaveAfterward : public SaveFailure,
                         public ::testing::WithParamInterface<SaveThenOwnSave> {};

TEST_P(OwnSaveAfterward, AsksOnlyAboutAnotherProgramsFile) {
    const SaveThenOwnSave& c = GetParam();
    auto doc = SmallTable();
    const QByteArray theirs = TableToBytes(*Table(4, 10, 't'));
    std::map<const char*, QString> faults = c.faults;
    if (c.theirsAfterTheRename) {
        const QString staged = QDir(m_folder).filePath(QStringLiteral("theirs.part"));
        WriteFileBytes(staged, theirs);
        faults["QUONDA_REPLACE_AFTER_RENAME"] = staged;
    }
    const ProbeRun run = RunSaveProbe(*doc, faults, true);
    QStringList expected;
    for (const QString& message : c.messages) expected << m_path + message;
    EXPECT_EQ(run.output, expected.join(QLatin1Char('\n'))) << qPrintable(run.errors);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(FileBytes(m_path), c.theirsAfterTheRename ? theirs : TableToBytes(*doc));
    EXPECT_EQ(FolderEntries(), QStringList(QStringLiteral("list.qndlst")));
}

INSTANTIATE_TEST_SUITE_P(
    Saves, OwnSaveAfterward,
    ::testing::Values(
        SaveThenOwnSave{"FolderSyncFailed",
                        {{"QUONDA_FAIL_CALL", "fsync"},
                         {"QUONDA_FAIL_AT", "1"},
                         {"QUONDA_FAIL_ERRNO", QString::number(EIO)}},
                        false,
                        {QString::fromUtf8(kHardIO)},
                        0},
        SaveThenOwnSave{
            "AnotherFileRightAfterTheRename", {}, true, {QString::fromUtf8(kChangedOutside)}, 1}),
    [](const ::testing::TestParamInfo<SaveThenOwnSave>& info) { return info.param.name; });

TEST_F(SaveFailure, AFullFileSystemRefusesTheSaveAndKeepsTheOldFile) {
    ScopedSmallDisk disk(QDir(m_dir.path()).filePath(QStringLiteral("small")));
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.error() << ": a save onto a full file system is not tested";
    }
    UseFolder(disk.folder());
    disk.Fill();
    for (const auto& make : {SmallTable, LargeTable}) {
        auto doc = make();
        ExpectSaveFails(*doc, kDiskFull);
    }
    ASSERT_TRUE(disk.MakeRoom());
    ExpectOldFileWhole();
    // The room is there again.
    auto doc = SmallTable();
    EXPECT_TRUE(doc->OnSaveDocument(m_path));
    EXPECT_EQ(FileBytes(m_path), TableToBytes(*doc));
}

TEST_F(SaveFailure, KillingASaveLeavesTheOldOrTheNewFileWhole) {
    auto a = Table(9803, 50, 'a');
    auto b = Table(9803, 50, 'b');
    const QByteArray bytesA = TableToBytes(*a);
    const QByteArray bytesB = TableToBytes(*b);
    ASSERT_TRUE(a->OnSaveDocument(m_path));
    std::mt19937 random(20240607);
    std::uniform_int_distribution<int> pause(1000, 40000);
    // The child does nothing but save, so every kill lands inside a save.
    for (int round = 0; round < 30; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                b->OnSaveDocument(m_path);
                a->OnSaveDocument(m_path);
            }
        }
        usleep(static_cast<useconds_t>(pause(random)));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const QByteArray now = FileBytes(m_path);
        ASSERT_TRUE(now == bytesA || now == bytesB)
            << "round " << round << ": " << now.size() << " bytes";
        // A killed save may leave its temporary file behind, never anything in its place.
        for (const QString& name : FolderEntries()) {
            if (name != QStringLiteral("list.qndlst")) QFile::remove(QDir(m_folder).filePath(name));
        }
    }
}

}  // namespace
