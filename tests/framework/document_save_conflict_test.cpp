// A save after another program changed the file: the document's record of the version it last
// read or wrote must tell any such change, however it was made, with nothing watching the folder
// (a watcher's event can always be missed), and then write nothing over it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "framework/document.h"
#include "framework/filestamp.h"
#include "lines_document.h"
#include "support/document_bytes.h"
#include "support/file_bytes.h"
#include "support/scoped_hooks.h"

namespace {

const QString kChangedOutside = QStringLiteral(
    " は、読み込んだ後にほかのプログラムによって変更されています。上書きしませんでした。");

// Puts the modification time of path back to what it was, to the nanosecond, as a copy that
// keeps times (cp -p, rsync -t) does.
void SetModified(const QString& path, const timespec& modified) {
    const timespec times[2] = {modified, modified};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

timespec ModifiedOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mtim;
}

// Another program's ways of putting its version in place, each as hard to tell from the old
// one as it can make it: the same size, and the old modification time put back.
struct OutsideWrite {
    std::string name;
    std::function<void(const QString& path, const QByteArray& bytes)> write;
};
void PrintTo(const OutsideWrite& c, std::ostream* os) {
    *os << c.name;
}

const OutsideWrite kOutsideWrites[] = {
    {"ReplacedByRenameWithTheOldTime",
     [](const QString& path, const QByteArray& bytes) {
         const timespec old = ModifiedOf(path);
         const QString temp = path + QStringLiteral(".sync-tmp");
         WriteFileBytes(temp, bytes);
         SetModified(temp, old);
         ASSERT_EQ(
             ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()), 0);
     }},
    {"DeletedAndCreatedAgain",
     [](const QString& path, const QByteArray& bytes) {
         ASSERT_TRUE(QFile::remove(path));
         WriteFileBytes(path, bytes);
     }},
    {"RewrittenInPlaceWithTheOldTime",
     [](const QString& path, const QByteArray& bytes) {
         const timespec old = ModifiedOf(path);
         const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::write(fd, bytes.constData(), bytes.size()), bytes.size());
         ::close(fd);
         SetModified(path, old);
     }},
};

class SaveConflict : public ::testing::TestWithParam<OutsideWrite> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("list.qndlst"));
        m_doc = LinesOf({"mine-1"});
        // The document's own save, then at once, within the same second, the other program's.
        ASSERT_TRUE(m_doc->OnSaveDocument(m_path));
        m_doc->SetPathName(m_path);
        m_theirs = DocumentBytes(*LinesOf({"theirs"}));  // as long as the document's file
        ASSERT_EQ(m_theirs.size(), FileBytes(m_path).size());
        GetParam().write(m_path, m_theirs);
        ASSERT_EQ(FileBytes(m_path), m_theirs);
        m_doc->m_lines.emplace_back("mine-2");
        m_doc->SetModifiedFlag();
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<CLinesDoc> m_doc;
    QByteArray m_theirs;
    ScopedHooks m_hooks;
};

TEST_P(SaveConflict, WithoutAnyoneToAskTheSaveIsRefusedAndTheirVersionStays) {
    EXPECT_EQ(m_doc->SaveToOwnFile(), SaveResult::Failed);
    EXPECT_EQ(m_hooks.messages(), QStringList({m_path + kChangedOutside}));
    EXPECT_EQ(FileBytes(m_path), m_theirs);
    EXPECT_TRUE(m_doc->IsModified());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("list.qndlst")}))
        << "the temporary file is gone";
}

TEST_P(SaveConflict, TheOutsideChangeHandlerDecidesInstead) {
    int asked = 0;
    m_doc->SetOutsideChangeHandler([&] {
        ++asked;
        EXPECT_EQ(FileBytes(m_path), m_theirs) << "asked before anything is written";
        return SaveResult::Cancelled;
    });
    EXPECT_EQ(m_doc->SaveToOwnFile(), SaveResult::Cancelled);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(m_hooks.messages().isEmpty());
    EXPECT_EQ(FileBytes(m_path), m_theirs);
}

INSTANTIATE_TEST_SUITE_P(Writers, SaveConflict, ::testing::ValuesIn(kOutsideWrites),
                         [](const auto& info) { return info.param.name; });

class OwnSaves : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("list.qndlst"));
    }
    QTemporaryDir m_dir;
    QString m_path;
    ScopedHooks m_hooks;
};

// The document's own saves, one after the other and after reading, are never taken for
// another program's.
TEST_F(OwnSaves, FollowEachOtherWithoutAQuestion) {
    WriteFileBytes(m_path, DocumentBytes(*LinesOf({"a"})));
    auto doc = std::make_unique<CLinesDoc>();
    ASSERT_TRUE(doc->OnOpenDocument(m_path));
    doc->SetPathName(m_path);
    for (const char* text : {"b", "c", "d"}) {
        doc->m_lines.emplace_back(text);
        doc->SetModifiedFlag();
        ASSERT_EQ(doc->SaveToOwnFile(), SaveResult::Saved) << text;
        EXPECT_FALSE(doc->IsModified());
    }
    EXPECT_EQ(FileBytes(m_path), DocumentBytes(*doc));
    EXPECT_TRUE(m_hooks.messages().isEmpty());
}

// A file deleted outside is made again by the next save: there is nothing of anyone's to lose.
TEST_F(OwnSaves, WriteADeletedFileAgain) {
    auto doc = LinesOf({"a"});
    ASSERT_TRUE(doc->OnSaveDocument(m_path));
    doc->SetPathName(m_path);
    ASSERT_TRUE(QFile::remove(m_path));
    doc->m_lines.emplace_back("b");
    EXPECT_EQ(doc->SaveToOwnFile(), SaveResult::Saved);
    EXPECT_EQ(FileBytes(m_path), DocumentBytes(*doc));
    EXPECT_TRUE(m_hooks.messages().isEmpty());
}

// A path whose file was not there when the document took it (the last file of a run, deleted
// since): a file that appears there meanwhile is someone else's.
TEST_F(OwnSaves, DoNotWriteOverAFileThatAppearedUnderTheirPath) {
    auto doc = LinesOf({"a"});
    doc->SetPathName(m_path);
    WriteFileBytes(m_path, "theirs");
    EXPECT_EQ(doc->SaveToOwnFile(), SaveResult::Failed);
    EXPECT_EQ(FileBytes(m_path), "theirs");
}

// Two writers of one file at the same moment, each with a change of its own: the folder lock
// lets one of them write; the other finds the file changed and is asked, so no task is lost
// without a question. (The framework's default seams, which are safe on two threads.)
TEST(TwoWriters, AtOnceNeverBothWriteOverTheSameVersion) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString m_path = dir.filePath(QStringLiteral("list.qndlst"));
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(LinesOf({"base"})->OnSaveDocument(m_path));
        std::unique_ptr<CLinesDoc> docs[2] = {std::make_unique<CLinesDoc>(),
                                              std::make_unique<CLinesDoc>()};
        std::atomic<int> asked{0};
        for (int w = 0; w < 2; ++w) {
            ASSERT_TRUE(docs[w]->OnOpenDocument(m_path));
            docs[w]->SetPathName(m_path, false);
            docs[w]->m_lines.emplace_back(w == 0 ? "first" : "second");
            docs[w]->SetModifiedFlag();
            docs[w]->SetOutsideChangeHandler([&] {
                ++asked;
                return SaveResult::Cancelled;
            });
        }
        std::atomic<bool> go{false};
        SaveResult results[2];
        std::thread writers[2];
        for (int w = 0; w < 2; ++w) {
            writers[w] = std::thread([&, w] {
                while (!go) std::this_thread::yield();
                results[w] = docs[w]->SaveToOwnFile();
            });
        }
        go = true;
        for (std::thread& t : writers) t.join();
        EXPECT_EQ(asked, 1);
        const int winner = results[0] == SaveResult::Saved ? 0 : 1;
        EXPECT_EQ(results[winner], SaveResult::Saved);
        EXPECT_EQ(results[1 - winner], SaveResult::Cancelled);
        EXPECT_EQ(FileBytes(m_path), DocumentBytes(*docs[winner]));
    }
}

}  // namespace
