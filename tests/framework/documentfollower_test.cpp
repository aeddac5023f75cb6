// The open document following its file while a second writer, on another thread, changes it the
// ways real programs do. The watcher's events come from the system; only its settle wait is
// shortened, so the test waits on events and never sleeps for seconds.
#include "framework/documentfollower.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lines_document.h"
#include "support/document_bytes.h"
#include "support/file_bytes.h"
#include "support/scoped_hooks.h"

namespace {

constexpr int kSettleMs = 20;

void Pause(int settles) {
    std::this_thread::sleep_for(std::chrono::milliseconds(settles * kSettleMs));
}

// Writes bytes to path through write(2) alone, as a plain program would: no temporary file.
void WriteInPlace(const QString& path, const QByteArray& bytes, int from, int to) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | (from == 0 ? O_TRUNC : 0), 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.constData() + from, to - from, from), to - from);
    ::close(fd);
}

class DocumentFollowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("list.qndlst"));
        m_doc = LinesOf({"mine"});
        ASSERT_TRUE(m_doc->OnSaveDocument(m_path));
        m_follower = std::make_unique<CDocumentFollower>(
            *m_doc,
            [this] {
                // What the window would show at that moment.
                m_shown.push_back(DocumentBytes(*m_doc));
            },
            [this] { return m_mayReload; });
        m_follower->SetSettleInterval(kSettleMs);
        m_doc->SetPathChangedHandler([this] { m_follower->Follow(); });
        m_doc->SetPathName(m_path, false);
        ASSERT_EQ(m_follower->FollowedPath(), m_path);
    }
    void TearDown() override {
        if (m_writer.joinable()) m_writer.join();
    }

    // The second writer, on its own thread.
    void Outside(std::function<void()> write) { m_writer = std::thread(std::move(write)); }
    // Events until condition holds (false after a generous while).
    bool WaitFor(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, 5000);
    }
    // Lets whatever is still to come arrive and settle.
    void Settle() {
        if (m_writer.joinable()) m_writer.join();
        for (int i = 0; i < 3 * CDocumentFollower::kPatience; ++i) QTest::qWait(kSettleMs);
        ASSERT_TRUE(WaitFor([this] { return !m_follower->CheckPending(); }));
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<CLinesDoc> m_doc;
    std::unique_ptr<CDocumentFollower> m_follower;
    std::vector<QByteArray> m_shown;
    bool m_mayReload = true;
    std::thread m_writer;
    ScopedHooks m_hooks;
};

struct SecondWriter {
    std::string name;
    std::function<void(const QString& path, const QByteArray& bytes)> write;
};
void PrintTo(const SecondWriter& c, std::ostream* os) {
    *os << c.name;
}

class FollowsSecondWriter : public DocumentFollowerTest,
                            public ::testing::WithParamInterface<SecondWriter> {};

// Whatever way the file changed, the document ends up with the new version, read once it
// was whole, and is not modified: nothing was shown in between, and nothing is to be saved.
TEST_P(FollowsSecondWriter, ReadsTheWholeNewVersionOnce) {
    const QByteArray theirs = DocumentBytes(*LinesOf({"theirs-1", "theirs-2", "theirs-3"}));
    Outside([this, theirs] { GetParam().write(m_path, theirs); });
    ASSERT_TRUE(WaitFor([this] { return !m_shown.empty(); }));
    Settle();
    EXPECT_EQ(m_shown, std::vector<QByteArray>({theirs}));
    EXPECT_EQ(m_doc->m_lines.size(), 3u);
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_TRUE(m_hooks.messages().isEmpty());
    EXPECT_EQ(m_doc->GetPathName(), m_path);

    // And the next change goes over their version without a question.
    m_doc->m_lines.emplace_back("mine-2");
    EXPECT_EQ(m_doc->SaveToOwnFile(), SaveResult::Saved);
    Settle();
    EXPECT_EQ(m_shown.size(), 1u) << "the document's own save is no change to follow";
}

INSTANTIATE_TEST_SUITE_P(
    Writers, FollowsSecondWriter,
    ::testing::Values(SecondWriter{"ReplacesByRename",
                                   [](const QString& path, const QByteArray& bytes) {
                                       const QString temp = path + QStringLiteral(".part");
                                       WriteInPlace(temp, bytes, 0, bytes.size());
                                       ::rename(QFile::encodeName(temp).constData(),
                                                QFile::encodeName(path).constData());
                                   }},
                      SecondWriter{"DeletesThenCreates",
                                   [](const QString& path, const QByteArray& bytes) {
                                       QFile::remove(path);
                                       Pause(3);  // missing for a moment the follower sees
                                       WriteInPlace(path, bytes, 0, bytes.size());
                                   }},
                      SecondWriter{"RewritesInPlace",
                                   [](const QString& path, const QByteArray& bytes) {
                                       WriteInPlace(path, bytes, 0, bytes.size());
                                   }},
                      SecondWriter{"WritesInTwoPiecesWithAPause",
                                   [](const QString& path, const QByteArray& bytes) {
                                       WriteInPlace(path, bytes, 0, bytes.size() / 2);
                                       Pause(3);  // cut short for a moment the follower sees
                                       WriteInPlace(path, bytes, bytes.size() / 2, bytes.size());
                                   }}),
    [](const auto& info) { return info.param.name; });

TEST_F(DocumentFollowerTest, UnsavedWorkIsNeverReplaced) {
    m_doc->m_lines.emplace_back("unsaved");
    m_doc->SetModifiedFlag();
    const QByteArray mine = DocumentBytes(*m_doc);
    const QByteArray theirs = DocumentBytes(*LinesOf({"theirs"}));
    Outside([this, theirs] { WriteInPlace(m_path, theirs, 0, theirs.size()); });
    Settle();
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(DocumentBytes(*m_doc), mine);
    // Its next save finds their version and leaves the choice to the user.
    int asked = 0;
    m_doc->SetOutsideChangeHandler([&] {
        ++asked;
        return SaveResult::Cancelled;
    });
    EXPECT_EQ(m_doc->SaveToOwnFile(), SaveResult::Cancelled);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(FileBytes(m_path), theirs);
}

// Gone for good: the lines live on in the document, with its path, modified so that closing
// asks; the next save makes the file again.
TEST_F(DocumentFollowerTest, AFileDeletedForGoodLeavesTheDocumentModified) {
    const QByteArray mine = DocumentBytes(*m_doc);
    Outside([this] { QFile::remove(m_path); });
    ASSERT_TRUE(WaitFor([this] { return m_doc->IsModified(); }));
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(m_doc->GetPathName(), m_path);
    EXPECT_EQ(DocumentBytes(*m_doc), mine);
    EXPECT_EQ(m_doc->SaveToOwnFile(), SaveResult::Saved);
    EXPECT_EQ(FileBytes(m_path), mine);
    EXPECT_TRUE(m_hooks.messages().isEmpty());
}

// A file that stays unreadable is not shown (nor reported: nobody asked to open it); the lines
// stay, and the document is marked modified, so that a save or closing asks before anything
// is lost.
TEST_F(DocumentFollowerTest, AFileDamagedForGoodKeepsTheLinesAndAsksAtTheNextSave) {
    const QByteArray mine = DocumentBytes(*m_doc);
    Outside([this] { WriteInPlace(m_path, QByteArray("\x05\x00\x00", 3), 0, 3); });
    ASSERT_TRUE(WaitFor([this] { return m_doc->IsModified(); }));
    Settle();
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(DocumentBytes(*m_doc), mine);
    EXPECT_TRUE(m_hooks.messages().isEmpty());
    EXPECT_EQ(m_doc->SaveToOwnFile(), SaveResult::Failed) << "asked, with nobody to answer";
    EXPECT_EQ(FileBytes(m_path), QByteArray("\x05\x00\x00", 3));
}

// While a dialog works on the document the file is not read; it is once the dialog has gone.
TEST_F(DocumentFollowerTest, WaitsUntilItMayReload) {
    m_mayReload = false;
    const QByteArray theirs = DocumentBytes(*LinesOf({"theirs"}));
    Outside([this, theirs] { WriteInPlace(m_path, theirs, 0, theirs.size()); });
    m_writer.join();
    for (int i = 0; i < 3 * CDocumentFollower::kPatience; ++i) QTest::qWait(kSettleMs);
    EXPECT_TRUE(m_shown.empty());
    EXPECT_TRUE(m_follower->CheckPending()) << "still waiting to read it";
    m_mayReload = true;
    ASSERT_TRUE(WaitFor([this] { return !m_shown.empty(); }));
    EXPECT_EQ(m_shown, std::vector<QByteArray>({theirs}));
}

// The edges of the patience, one look at a time: the settle timer is left out (its wait never
// ends) and its handler called directly, so each call is one look at the file as it is.
class FollowerPatience : public DocumentFollowerTest {
protected:
    void SetUp() override {
        DocumentFollowerTest::SetUp();
        m_follower->SetSettleInterval(24 * 60 * 60 * 1000);
    }
    // How many looks it takes until condition holds; more than kLooks when it never does.
    int LooksUntil(const std::function<bool()>& condition) {
        int looks = 0;
        while (looks <= kLooks && !condition()) {
            m_follower->Check();
            ++looks;
        }
        return looks;
    }
    static constexpr int kLooks = 4 * CDocumentFollower::kPatience;
};

// An empty file is most likely one being written; one that stays empty is the list another
// program emptied, and is taken once the patience has run out, not looked at forever.
TEST_F(FollowerPatience, AFileEmptiedForGoodIsTakenAsAnEmptyListOnceThePatienceRunsOut) {
    WriteInPlace(m_path, QByteArray(), 0, 0);
    EXPECT_EQ(LooksUntil([this] { return !m_shown.empty(); }), CDocumentFollower::kPatience);
    EXPECT_EQ(m_shown, std::vector<QByteArray>({DocumentBytes(*LinesOf({}))}));
    EXPECT_TRUE(m_doc->m_lines.empty());
    EXPECT_FALSE(m_doc->IsModified());
}

// A deleted file counts as gone after exactly the patience; a reload in between starts it
// again, so a file missing for a moment before it came back does not shorten the next wait.
TEST_F(FollowerPatience, ADeletedFileCountsAsGoneAfterExactlyThePatience) {
    const QByteArray theirs = DocumentBytes(*LinesOf({"theirs"}));
    for (const bool reloadedFirst : {false, true}) {
        SCOPED_TRACE(reloadedFirst ? "after a reload" : "from the start");
        if (reloadedFirst) {
            ASSERT_TRUE(QFile::remove(m_path));
            m_follower->Check();
            m_follower->Check();
            WriteInPlace(m_path, theirs, 0, theirs.size());
            ASSERT_EQ(LooksUntil([this] { return !m_shown.empty(); }), 1);
        }
        ASSERT_TRUE(QFile::remove(m_path));
        EXPECT_EQ(LooksUntil([this] { return m_doc->IsModified(); }), CDocumentFollower::kPatience);
        EXPECT_EQ(m_shown.size(), reloadedFirst ? 1u : 0u);
        // Made again by the document's own save, for the next round.
        ASSERT_EQ(m_doc->SaveToOwnFile(), SaveResult::Saved);
        m_follower->Check();
    }
}

// A program that writes the file in small pieces, each soon after the last, for longer than the
// patience would last: every piece puts the look off again, so the file is read once, whole,
// and not given up as damaged halfway.
TEST_F(DocumentFollowerTest, AFileWrittenInManyPiecesIsReadOnceWhole) {
    constexpr int kSlowSettleMs = 100;
    m_follower->SetSettleInterval(kSlowSettleMs);
    CLinesDoc theirDoc;
    for (int i = 0; i < 40; ++i) theirDoc.m_lines.push_back(FormatString("theirs-%02d", i));
    const QByteArray theirs = DocumentBytes(theirDoc);
    // Twice as long as the patience, a piece every tenth of the settle wait.
    const int pieces = 2 * CDocumentFollower::kPatience * 10;
    ASSERT_GE(theirs.size(), pieces);
    Outside([this, theirs, pieces] {
        for (int i = 0; i < pieces; ++i) {
            WriteInPlace(m_path, theirs, theirs.size() * i / pieces,
                         theirs.size() * (i + 1) / pieces);
            std::this_thread::sleep_for(std::chrono::milliseconds(kSlowSettleMs / 10));
        }
    });
    ASSERT_TRUE(WaitFor([this] { return !m_shown.empty() || m_doc->IsModified(); }));
    Settle();
    EXPECT_EQ(m_shown, std::vector<QByteArray>({theirs}));
    EXPECT_FALSE(m_doc->IsModified()) << "given up as damaged";
}

// Save As moves the watch: the old file is another program's business from then on.
TEST_F(DocumentFollowerTest, FollowsTheDocumentToItsNewPath) {
    const QString moved = m_dir.filePath(QStringLiteral("moved.qndlst"));
    ASSERT_TRUE(m_doc->OnSaveDocument(moved));
    m_doc->SetPathName(moved, false);
    EXPECT_EQ(m_follower->FollowedPath(), moved);
    const QByteArray theirs = DocumentBytes(*LinesOf({"theirs"}));
    Outside([this, theirs] { WriteInPlace(m_path, theirs, 0, theirs.size()); });
    Settle();
    EXPECT_TRUE(m_shown.empty());
    Outside([moved, theirs] { WriteInPlace(moved, theirs, 0, theirs.size()); });
    ASSERT_TRUE(WaitFor([this] { return !m_shown.empty(); }));
}

}  // namespace
