// The open and save steps, run on the task table over real files.
#include "framework/document.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "framework/fileexception.h"
#include "store/quondadoc.h"
#include "support/file_bytes.h"
#include "support/platform.h"
#include "support/scoped_hooks.h"
#include "support/scoped_user.h"
#include "support/task_table.h"
#include "support/taskfile_fixtures.h"

namespace {

// The whole text of the box, with no path in it, for a file that could be opened but whose bytes
// do not make a task list.
const QString kUnexpectedFormat = QStringLiteral("予期しないファイル形式です。");
const QString kOpenFailed = QStringLiteral("ドキュメントを開くことに失敗しました。");
// These three are only the tail of a message: Refused puts the path in front, which is why they
// begin with a space.
const char kNotFound[] = " が見つかりませんでした。";
const char kBadPath[] = " に正しくないパスが含まれています。";
const char kAccessDenied[] = " へのアクセスは拒否されました。";

// Starts each test from a filled document and a copy of all its slots, so that an attempt can be
// judged by what it changed. Tests make their files with Write and MakeFolder, run an open or save
// step, then compare the recorded events, the slots and the folder.
class DocumentFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Eight tasks, a path, a title: what an attempt must leave alone when it fails.
        for (int i = 0; i < 8; ++i) {
            // The number in the text and in the times makes every slot different, so a task that
            // ends up in the wrong slot shows. Slot 7, for example, gets "earlier 7", 1, 1 and
            // times ending in 7.
            AddTask(*m_doc, TaskOf(FormatString("earlier %d", i), i % 3, i % 2, 0, 1600000000 + i,
                                   1650000000 + i));
        }
        m_doc->SetPathName(QStringLiteral("/earlier/path.qndlst"));
        m_doc->SetTitle(QStringLiteral("path.qndlst"));
        // Copies the slots beyond the eight counted ones too; a stray write above m_count would go
        // unseen otherwise. It has to come after the tasks are added.
        for (int slot = 0; slot < MAX_TASKS; ++slot) m_before.push_back(TaskAt(*m_doc, slot));
    }

    // The slots from first up hold what they held before the attempt, counted or not.
    void ExpectSlotsAsBefore(int first) {
        for (int slot = first; slot < MAX_TASKS; ++slot) {
            // The assertion leaves only this helper, at the first slot that differs; the calling
            // test goes on.
            ASSERT_EQ(TaskAt(*m_doc, slot), m_before[slot]) << "slot " << slot;
        }
    }

    // The modified flag is not compared here; a test that depends on it checks it itself.
    void ExpectUnchanged() {
        EXPECT_EQ(m_doc->m_count, 8);
        ExpectSlotsAsBefore(0);
        EXPECT_EQ(m_doc->GetPathName(), QStringLiteral("/earlier/path.qndlst"));
        EXPECT_EQ(m_doc->GetTitle(), QStringLiteral("path.qndlst"));
    }

    // The step showed the wait cursor and took it away, and only then warned with message.
    static void ExpectWaitedThenWarned(const ScopedHooks& hooks, const QString& message) {
        // Compares the complete list of events, so a second message or a missing "wait off" fails
        // as well.
        EXPECT_EQ(hooks.events(), QStringList({QStringLiteral("wait on"),
                                               QStringLiteral("wait off"), "message: " + message}));
        ExpectWarnings(hooks);
    }
    // Every failure is told with the exclamation icon and an OK button.
    static void ExpectWarnings(const ScopedHooks& hooks) {
        // Passes when no box was shown at all, so callers also check the events or messages.
        for (const ScopedHooks::MessageBoxShown& shown : hooks.messageBoxes()) {
            EXPECT_EQ(shown.icon, MessageIcon::Exclamation) << qPrintable(shown.text);
            EXPECT_EQ(shown.buttons, MessageButtons::Ok) << qPrintable(shown.text);
        }
    }

    // The file is closed when the local QFile goes out of scope, so the bytes are on disk before
    // the caller uses the path. Call it before MakeFolderReadOnly, since it creates a file.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Nothing can be created in the folder any more, but everyone may still look into it.
    bool MakeFolderReadOnly() {
        // Leaves out the write bits and keeps the execute bits, without which paths inside could
        // not be looked up. Root is not held back by such bits, so the tests make their attempts
        // under ScopedUnprivilegedUser.
        return QFile::setPermissions(
            m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                              QFileDevice::ExeGroup | QFileDevice::ReadOther |
                              QFileDevice::ExeOther);
    }

    // A folder named like a task file gives a path that exists but cannot be read or replaced as a
    // file.
    QString MakeFolder(const QString& name) {
        EXPECT_TRUE(QDir(m_dir.path()).mkdir(name));
        return m_dir.filePath(name);
    }

    struct Refusal {
        QString path;
        QString message;
    };
    static Refusal Refused(const QString& path, const char* rest) {
        // Messages show a path as the system writes it.
        return {path, QDir::toNativeSeparators(path) + QString::fromUtf8(rest)};
    }
    // Each path is refused by step with one message box, its message.
    static void ExpectRefusals(const std::function<bool(const QString&)>& step,
                               std::initializer_list<Refusal> refusals) {
        for (const Refusal& r : refusals) {
            // A new recorder for each path keeps one refusal's events out of the next. The
            // expected list holds the message alone: these paths are refused before the wait
            // cursor is shown, unlike the cases of ExpectWaitedThenWarned.
            ScopedHooks hooks;
            EXPECT_FALSE(step(r.path)) << qPrintable(r.path);
            EXPECT_EQ(hooks.events(), QStringList("message: " + r.message));
            ExpectWarnings(hooks);
        }
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CQuondaDoc> m_doc = std::make_unique<CQuondaDoc>();
    std::vector<Task> m_before;  // every slot
    ScopedHooks m_hooks;
};

// One damaged file and the message it must cause. The name becomes part of the test's name, so it
// must be unique and made of letters, digits or underscores.
struct RefusedFile {
    std::string name;
    QByteArray bytes;
    QString message;
};
// GoogleTest finds this by argument lookup and prints the name in a failure instead of the raw
// bytes of the struct.
void PrintTo(const RefusedFile& c, std::ostream* os) {
    *os << c.name;
}

class RefusedOpen : public DocumentFile, public ::testing::WithParamInterface<RefusedFile> {};

TEST_P(RefusedOpen, ReportsAndLeavesTheDocumentAsItWas) {
    const QString path = Write(QStringLiteral("bad.qndlst"), GetParam().bytes);
    EXPECT_FALSE(m_doc->OnOpenDocument(path));
    ExpectWaitedThenWarned(m_hooks, GetParam().message);
    ExpectUnchanged();
}

// Read on another thread and taken over later: the same message, and nothing changed.
TEST_P(RefusedOpen, ReadAheadReportsTheSameAndLeavesTheDocumentAsItWas) {
    const QString path = Write(QStringLiteral("bad.qndlst"), GetParam().bytes);
    EXPECT_FALSE(m_doc->OnOpenDocument(*m_doc->ReadAhead(path)));
    // Only the messages are compared, so the wait cursor is left open for this way of reading.
    EXPECT_EQ(m_hooks.messages(), QStringList(GetParam().message));
    ExpectWarnings(m_hooks);
    ExpectUnchanged();
}

// A document that holds nothing yet is read into directly; a failed read must still leave
// every slot as construction made it.
TEST_P(RefusedOpen, LeavesAFreshDocumentFresh) {
    const QString path = Write(QStringLiteral("bad.qndlst"), GetParam().bytes);
    CQuondaDoc fresh;
    EXPECT_FALSE(fresh.OnOpenDocument(path));
    EXPECT_EQ(fresh.m_count, 0);
    // Looks at every slot because m_count alone would hide leftovers. In the EndsInsideARecord
    // case two whole records come before the break, so slots 0 and 1 could have been filled by
    // then.
    for (int slot = 0; slot < MAX_TASKS; ++slot) {
        ASSERT_EQ(TaskAt(fresh, slot), Task{}) << "slot " << slot;
    }
    // Read into directly once more, not into a copy, since it is still blank.
    EXPECT_TRUE(fresh.OnOpenDocument(Write(QStringLiteral("good.qndlst"), kExampleFile)));
    EXPECT_EQ(TableToBytes(fresh), kExampleFile);
}

// The count says five, but after the four count bytes come only two whole records and 20 bytes of
// a third. mid(4) skips the example's own count.
QByteArray FiveTasksEndingInsideTheThird() {
    return Hex("05000000") + kExampleFile.mid(4) + kExampleFile.mid(4) + kExampleFile.mid(4, 20);
}

// Numbers are stored low byte first: 11270000 is 0x2711, or 10001, and FFFFFFFF as a count is -1.
// Files of one to three bytes end inside the four-byte count. The last row alone expects the
// general failure message; its eight-byte length is 0x80000000, or 2147483648, one more than a
// signed 32-bit number holds.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedOpen,
    ::testing::Values(
        RefusedFile{"OneByte", Hex("01"), kUnexpectedFormat},
        RefusedFile{"TwoBytes", Hex("0100"), kUnexpectedFormat},
        RefusedFile{"ThreeBytes", Hex("010000"), kUnexpectedFormat},
        RefusedFile{"EndsInsideARecord", FiveTasksEndingInsideTheThird(), kUnexpectedFormat},
        RefusedFile{"HugeLengthInATinyFile", Hex("01000000 FF FFFF FEFFFFFF 616263"),
                    kUnexpectedFormat},
        RefusedFile{"CountMinusOne", Hex("FFFFFFFF") + kExampleFile.mid(4), kUnexpectedFormat},
        RefusedFile{"Count10001", Hex("11270000") + kExampleFile.mid(4), kUnexpectedFormat},
        RefusedFile{"LengthAbove2147483647", Hex("01000000 FF FFFF FFFFFFFF 0000008000000000 61"),
                    kOpenFailed}),
    [](const ::testing::TestParamInfo<RefusedFile>& info) { return info.param.name; });

TEST_F(DocumentFile, OpeningTakesTheFileAndKeepsTheSlotsAboveIt) {
    // Set first, so that the check below proves that opening clears the flag.
    m_doc->SetModifiedFlag(true);
    const QString path = Write(QStringLiteral("one.qndlst"), kExampleFile);
    ASSERT_TRUE(m_doc->OnOpenDocument(path));
    EXPECT_EQ(m_hooks.events(),
              QStringList({QStringLiteral("wait on"), QStringLiteral("wait off")}));
    EXPECT_EQ(TableToBytes(*m_doc), kExampleFile);
    // The file holds one task, so only slot 0 is overwritten; slots 1 and up keep their old
    // contents although they are no longer counted.
    ExpectSlotsAsBefore(1);
    EXPECT_EQ(m_doc->m_text[7], "earlier 7");
    EXPECT_FALSE(m_doc->IsModified());
    // Path and title are the caller's to give.
    EXPECT_EQ(m_doc->GetPathName(), QStringLiteral("/earlier/path.qndlst"));
}

// Zero bytes are a valid empty list, while one to three bytes are refused above. Saved again, the
// list is no longer empty on disk: it becomes a four-byte count of zero.
TEST_F(DocumentFile, AnEmptyFileOpensAsAnEmptyListWithoutAMessage) {
    const QString path = Write(QStringLiteral("empty.qndlst"), QByteArray());
    ASSERT_TRUE(m_doc->OnOpenDocument(path));
    EXPECT_TRUE(m_hooks.messages().isEmpty());
    EXPECT_EQ(m_doc->m_count, 0);
    EXPECT_EQ(TableToBytes(*m_doc), Hex("00000000"));
    EXPECT_EQ(m_doc->m_text[3], "earlier 3");
}

// A file nobody may read has no counterpart in permission bits on Windows (its access list);
// there a file held open without sharing is refused instead (document_save_failure_win_test.cpp).
TEST_F(DocumentFile, FilesThatCannotBeOpenedAreReportedByCause) {
    const QString locked = Write(QStringLiteral("locked.qndlst"), kExampleFile);
    if (!OnWindows()) {
        // An empty set of permissions takes reading away from the owner too.
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    }
    const QString folder = MakeFolder(QStringLiteral("folder.qndlst"));
    // Comes after the file and the folder are made, as nothing can be created from here on.
    ASSERT_TRUE(MakeFolderReadOnly());
    ScopedUnprivilegedUser user;
    // Opening directly and taking over a file read ahead must refuse the same paths with the same
    // messages.
    const std::function<bool(const QString&)> steps[] = {
        [this](const QString& path) { return m_doc->OnOpenDocument(path); },
        [this](const QString& path) { return m_doc->OnOpenDocument(*m_doc->ReadAhead(path)); },
    };
    for (const auto& step : steps) {
        // A missing file in an existing folder is "not found"; a missing folder on the way to it,
        // here "no", makes the path itself wrong.
        ExpectRefusals(step, {Refused(m_dir.filePath(QStringLiteral("missing.qndlst")), kNotFound),
                              Refused(m_dir.filePath(QStringLiteral("no/such.qndlst")), kBadPath),
                              Refused(folder, kAccessDenied)});
        if (!OnWindows()) ExpectRefusals(step, {Refused(locked, kAccessDenied)});
    }
    ExpectUnchanged();
}

TEST_F(DocumentFile, SavingWritesTheWholeTableInPlaceOfTheOldFile) {
    m_doc->SetModifiedFlag(true);
    // If any of the old 5000 bytes outlived the save, the comparison with the table's bytes would
    // fail.
    const QString path = Write(QStringLiteral("list.qndlst"), QByteArray(5000, 'o'));
    ASSERT_TRUE(m_doc->OnSaveDocument(path));
    EXPECT_EQ(m_hooks.events(),
              QStringList({QStringLiteral("wait on"), QStringLiteral("wait off")}));
    EXPECT_EQ(FileBytes(path), TableToBytes(*m_doc));
    EXPECT_FALSE(m_doc->IsModified());
    // No temporary file is left behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files),
              QStringList(QStringLiteral("list.qndlst")));
}

TEST_F(DocumentFile, AFailedSaveReportsTheCauseAndKeepsTheOldFile) {
    const QString readOnly = Write(QStringLiteral("read-only.qndlst"), kExampleFile);
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    const QString folder = MakeFolder(QStringLiteral("folder.qndlst"));
    ASSERT_TRUE(MakeFolderReadOnly());
    m_doc->SetModifiedFlag(true);
    {
        // The inner block ends the change of user before the results are checked.
        ScopedUnprivilegedUser user;
        ExpectRefusals([this](const QString& path) { return m_doc->OnSaveDocument(path); },
                       {Refused(m_dir.filePath(QStringLiteral("no/such.qndlst")), kBadPath),
                        Refused(folder, kAccessDenied), Refused(readOnly, kAccessDenied)});
    }
    // The changes have reached no file, so the document must still count as unsaved.
    EXPECT_TRUE(m_doc->IsModified());
    EXPECT_EQ(FileBytes(readOnly), kExampleFile);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // QDir::Files leaves folders out, so the list names the old file alone and would show a
    // temporary file left behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files),
              QStringList(QStringLiteral("read-only.qndlst")));
}

// A document whose writing breaks off after a first part of the file.
class BreakingDocument : public CDocument {
public:
    explicit BreakingDocument(std::function<void()> breakOff) : m_breakOff(std::move(breakOff)) {}
    void Serialize(CArchive& ar) override {
        // Puts data into the archive before the break, so the save fails in the middle and not at
        // its start.
        ar << CString(100000, 'n');
        // Expected to throw; if it returned, the save would simply complete.
        m_breakOff();
    }

protected:
    // Objects of this class are only saved here, never opened, so there is no blank to offer and
    // nothing to take over.
    std::unique_ptr<CDocument> CreateBlank() const override { return nullptr; }
    void TakeContents(CDocument&) override {}

private:
    std::function<void()> m_breakOff;
};

TEST_F(DocumentFile, ASaveThatBreaksOffPartWayKeepsTheOldFile) {
    const QString path = Write(QStringLiteral("list.qndlst"), kExampleFile);
    // A file error is told with its cause and the path, any other exception here, std::bad_alloc,
    // with a general text. Both come after the wait cursor was shown, since writing had begun.
    const struct {
        std::function<void()> breakOff;
        QString message;
    } cases[] = {
        {[] { throw CFileException(FileErrorCause::DiskFull); },
         QDir::toNativeSeparators(path) +
             QStringLiteral(" へのアクセス中にディスクがいっぱいになりました。")},
        {[] { throw std::bad_alloc(); }, QStringLiteral("ドキュメントの保存に失敗しました。")},
    };
    for (const auto& c : cases) {
        ScopedHooks hooks;
        BreakingDocument doc(c.breakOff);
        EXPECT_FALSE(doc.OnSaveDocument(path));
        ExpectWaitedThenWarned(hooks, c.message);
        EXPECT_EQ(FileBytes(path), kExampleFile);
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files),
                  QStringList(QStringLiteral("list.qndlst")));
    }
}

}  // namespace
