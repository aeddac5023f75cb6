// The ledger beside a list: identities that stay with their tasks across reads, saves and
// writers, change times for the fields that changed, and the list found again by evidence when
// it changed without the ledger: by another program, from a copy, after a kill in a save.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/codepage.h"
#include "framework/document.h"
#include "framework/ownfiles.h"
#include "store/ledgerfile.h"
#include "store/quondadoc.h"
#include "store/wholetext.h"
#include "support/file_bytes.h"
#include "support/platform.h"
#include "support/scoped_hooks.h"
#include "support/task_table.h"
#include "support/whole_texts.h"

namespace {

constexpr int64_t kMade = 1735603200;  // 2024-12-31 09:00 JST
constexpr int64_t kLater = kMade + 3600;

// Slots and their prints for PairByEvidence: each task is (text, time, mark).
struct Held {
    const char* text;
    int64_t time;
    int mark;
};
std::vector<TaskPrint> Prints(std::initializer_list<Held> tasks) {
    std::vector<TaskPrint> prints;
    for (const Held& t : tasks)
        prints.push_back(PrintOf(t.text, CTime(t.time), 0, t.mark, 0, CTime(0)));
    return prints;
}

struct PairingCase {
    const char* name;
    std::vector<TaskPrint> before;
    std::vector<TaskPrint> after;
    std::vector<int> pairs;  // for each task after, the task before it is (-1: new)
    bool wholesale = false;
};

class Pairing : public ::testing::TestWithParam<PairingCase> {};

TEST_P(Pairing, FindsEachTaskByTheStrongestEvidenceLeft) {
    const PairingCase& c = GetParam();
    bool wholesale = false;
    EXPECT_EQ(PairByEvidence(c.before, c.after, &wholesale), c.pairs);
    EXPECT_EQ(wholesale, c.wholesale);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pairing,
    ::testing::Values(PairingCase{"Unchanged",
                                  Prints({{"a", 1, 0}, {"b", 2, 0}}),
                                  Prints({{"a", 1, 0}, {"b", 2, 0}}),
                                  {0, 1}},
                      PairingCase{"Moved",
                                  Prints({{"a", 1, 0}, {"b", 2, 0}, {"c", 3, 0}}),
                                  Prints({{"b", 2, 0}, {"a", 1, 0}, {"c", 3, 0}}),
                                  {1, 0, 2}},
                      PairingCase{"TwoAlikeKeepTheirOrder",
                                  Prints({{"x", 1, 0}, {"a", 1, 0}, {"x", 1, 0}}),
                                  Prints({{"a", 1, 0}, {"x", 1, 0}, {"x", 1, 0}}),
                                  {1, 0, 2}},
                      PairingCase{"TextEditedWhereItStood",
                                  Prints({{"a", 1, 0}, {"b", 2, 0}}),
                                  Prints({{"a", 1, 0}, {"B!", 2, 0}}),
                                  {0, 1}},
                      PairingCase{"MovedAndMarked",
                                  Prints({{"a", 1, 0}, {"b", 2, 0}, {"c", 3, 0}}),
                                  Prints({{"c", 3, 1}, {"a", 1, 0}, {"b", 2, 0}}),
                                  {2, 0, 1}},
                      PairingCase{"EverythingButThePlaceEdited",
                                  Prints({{"a", 1, 0}, {"b", 2, 0}, {"c", 3, 0}}),
                                  Prints({{"a", 1, 0}, {"z", 9, 1}, {"c", 3, 0}}),
                                  {0, 1, 2}},
                      PairingCase{"AddedAtTheEnd",
                                  Prints({{"a", 1, 0}, {"b", 2, 0}}),
                                  Prints({{"a", 1, 0}, {"b", 2, 0}, {"c", 3, 0}}),
                                  {0, 1, -1}},
                      PairingCase{"OneDropped",
                                  Prints({{"a", 1, 0}, {"b", 2, 0}, {"c", 3, 0}}),
                                  Prints({{"a", 1, 0}, {"c", 3, 0}}),
                                  {0, 2}},
                      PairingCase{"ReplacedWholesale",
                                  Prints({{"a", 1, 0}, {"b", 2, 0}, {"c", 3, 0}}),
                                  Prints({{"p", 7, 0}, {"q", 8, 0}, {"c", 3, 0}}),
                                  {-1, -1, -1},
                                  true},
                      PairingCase{"NothingKnown", {}, Prints({{"a", 1, 0}}), {-1}}),
    [](const auto& info) { return std::string(info.param.name); });

// A list in a folder of its own, with the user's data folder (and so the ledger) inside it.
class Ledger : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_savedData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral("/data")).toUtf8());
        m_path = m_dir.path() + QStringLiteral("/work.qndlst");
        m_hooks.SetNow(kMade);
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", m_savedData); }

    // The file alone, as another program (or a copy from another machine) writes it: open
    // tasks whose times go with their first letters.
    void WriteOutside(std::initializer_list<const char*> texts) {
        auto doc = std::make_unique<CQuondaDoc>();
        for (const char* text : texts)
            AddTask(*doc, TaskOf(text, TASK_OPEN, 0, 0, kMade + 60 * text[0], 0));
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(TableToBytes(*doc));
    }
    std::unique_ptr<CQuondaDoc> Open() {
        auto doc = std::make_unique<CQuondaDoc>();
        EXPECT_TRUE(doc->OnOpenDocument(m_path));
        doc->SetPathName(m_path, false);
        return doc;
    }
    static std::vector<TaskId> Ids(const CQuondaDoc& doc) {
        std::vector<TaskId> ids;
        for (int s = 0; s < doc.m_count; ++s) ids.push_back(doc.m_ledger[s].id);
        return ids;
    }
    static void ExpectDistinct(const CQuondaDoc& doc) {
        std::set<TaskId> seen;
        for (int s = 0; s < doc.m_count; ++s) {
            EXPECT_FALSE(doc.m_ledger[s].id.IsNull()) << "slot " << s;
            EXPECT_TRUE(seen.insert(doc.m_ledger[s].id).second) << "slot " << s;
        }
    }

    // ledger_probe making four changes to the list, seeded, under the failing-calls library
    // with these settings.
    void StartProbe(QProcess& probe, int seed,
                    std::initializer_list<std::pair<QString, QString>> failing) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUONDA_FAILING_CALLS));
        // The sanitizer build's runtime need not come first: the library is built without it.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   QStringLiteral("verify_asan_link_order=0:detect_leaks=0"));
        env.insert(QStringLiteral("QUONDA_FAIL_UNDER"), m_dir.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.path() + QStringLiteral("/data"));
        for (const auto& [name, value] : failing) env.insert(name, value);
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(QUONDA_LEDGER_PROBE),
                    {m_path, QString::number(seed), QStringLiteral("4")});
    }

    QTemporaryDir m_dir;
    QByteArray m_savedData;
    QString m_path;
    ScopedHooks m_hooks;
};

TEST_F(Ledger, ACopiedListGetsIdentitiesOnceAndKeepsThem) {
    WriteOutside({"a", "b", "c"});
    auto first = Open();
    EXPECT_EQ(first->LastAttachment(), LedgerAttach::NewList);
    ExpectDistinct(*first);
    EXPECT_EQ(first->m_ledger[0].created, kUnknownTime);
    EXPECT_EQ(first->m_ledger[0].ChangedAt(TaskField::Text), kUnknownTime);

    // A reader that changes nothing has kept them all the same: the next one finds them.
    auto second = Open();
    EXPECT_EQ(second->LastAttachment(), LedgerAttach::Matched);
    EXPECT_EQ(Ids(*second), Ids(*first));
}

TEST_F(Ledger, ASaveTimesOnlyTheFieldsItChangedAndNewTasksAreMadeNow) {
    WriteOutside({"a", "b"});
    auto doc = Open();
    const std::vector<TaskId> ids = Ids(*doc);
    m_hooks.SetNow(kLater);
    doc->m_state[1] = TASK_DONE;
    doc->m_doneTime[1] = CTime(kLater);
    AddTask(*doc, TaskOf("c", TASK_OPEN, 0, 0, kMade, 0));
    ASSERT_EQ(doc->SaveToOwnFile(), SaveResult::Saved);

    auto again = Open();
    EXPECT_EQ(again->LastAttachment(), LedgerAttach::Matched);
    ASSERT_EQ(again->m_count, 3);
    EXPECT_EQ(again->m_ledger[0].id, ids[0]);
    EXPECT_EQ(again->m_ledger[1].id, ids[1]);
    const LedgerEntry& done = again->m_ledger[1];
    EXPECT_EQ(done.ChangedAt(TaskField::State), kLater);
    EXPECT_EQ(done.ChangedAt(TaskField::Text), kUnknownTime);
    EXPECT_EQ(done.ChangedAt(TaskField::Time), kUnknownTime);
    EXPECT_EQ(done.ChangedAt(TaskField::Mark), kUnknownTime);
    const LedgerEntry& made = again->m_ledger[2];
    EXPECT_EQ(made.created, kLater);
    EXPECT_EQ(made.ChangedAt(TaskField::Text), kLater);
    ExpectDistinct(*again);
}

TEST_F(Ledger, AListRewrittenOutsideIsFoundAgainByEvidenceOnce) {
    WriteOutside({"a", "b", "c", "d"});
    const std::vector<TaskId> ids = Ids(*Open());
    // Another program moved d to the front, edited b and dropped c.
    WriteOutside({"d", "a", "b!"});
    auto doc = Open();
    EXPECT_EQ(doc->LastAttachment(), LedgerAttach::Reattached);
    EXPECT_EQ(Ids(*doc), (std::vector<TaskId>{ids[3], ids[0], ids[1]}));
    EXPECT_NE(doc->m_ledger[2].ChangedAt(TaskField::Text), kUnknownTime);
    EXPECT_EQ(doc->m_ledger[1].ChangedAt(TaskField::Text), kUnknownTime);
    EXPECT_EQ(Open()->LastAttachment(), LedgerAttach::Matched);
}

TEST_F(Ledger, AListReplacedWholesaleIsANewList) {
    WriteOutside({"a", "b", "c"});
    const std::vector<TaskId> ids = Ids(*Open());
    WriteOutside({"x", "y", "c"});
    auto doc = Open();
    EXPECT_EQ(doc->LastAttachment(), LedgerAttach::NewList);
    for (const TaskId& id : Ids(*doc)) EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0);
}

TEST_F(Ledger, AMissingOrDamagedLedgerNeverStopsTheListFromOpening) {
    WriteOutside({"a", "b"});
    const std::vector<TaskId> ids = Ids(*Open());
    const QString ledger = LedgerPathOf(m_path);
    QFile file(ledger);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // A journal record cut short: the snapshot before it still holds.
    auto doc = Open();
    doc->m_text[0] = "a!";
    ASSERT_EQ(doc->SaveToOwnFile(), SaveResult::Saved);
    // Cut in the mark of the save done: its intent alone tells.
    const qint64 journaled = file.size();
    file.resize(journaled - 5);
    EXPECT_EQ(Open()->LastAttachment(), LedgerAttach::Matched);
    // Cut in the intent: the ledger is one save behind and finds the tasks by evidence.
    file.resize(journaled - 41);
    auto cut = Open();
    EXPECT_EQ(Ids(*cut), ids);
    EXPECT_EQ(cut->LastAttachment(), LedgerAttach::Reattached);

    // Damaged in its snapshot: made anew, the list all there.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(40);
    file.write("garbage");
    file.close();
    auto damaged = Open();
    EXPECT_EQ(damaged->m_count, 2);
    EXPECT_EQ(damaged->LastAttachment(), LedgerAttach::NewList);
    ExpectDistinct(*damaged);
    EXPECT_EQ(Open()->LastAttachment(), LedgerAttach::Matched);

    ASSERT_TRUE(QFile::remove(ledger));
    EXPECT_EQ(Open()->LastAttachment(), LedgerAttach::NewList);
}

TEST_F(Ledger, ItsFolderRemovedBetweenSavesIsMadeAgainWithItsLock) {
    // Where the data folder is the user's own (Windows' roaming folder), the test processes that
    // run at once share it, and removing it would pull it from under them.
    if (!OwnFilesFolder(OwnFiles::Data).startsWith(m_dir.path()))
        GTEST_SKIP() << "the data folder is shared with the other tests running at once";
    WriteOutside({"a", "b"});
    auto doc = Open();
    ASSERT_EQ(doc->SaveToOwnFile(), SaveResult::Saved);
    const QString ledger = LedgerPathOf(m_path);
    ASSERT_TRUE(QDir(QFileInfo(ledger).absolutePath()).removeRecursively());
    m_hooks.SetNow(kLater);
    doc->m_mark[1] = 1;
    ASSERT_EQ(doc->SaveToOwnFile(), SaveResult::Saved);
    // The save took its turn over the list and its ledger as ever.
    EXPECT_TRUE(QFile::exists(ledger + QStringLiteral(".lock")));
    auto again = Open();
    EXPECT_EQ(again->LastAttachment(), LedgerAttach::Matched);
    EXPECT_EQ(again->m_ledger[1].ChangedAt(TaskField::Mark), kLater);
    EXPECT_EQ(Ids(*again), Ids(*doc));
}

TEST_F(Ledger, TwoWritersInTurnFollowEachOthersIds) {
    WriteOutside({"a", "b"});
    auto window = Open();
    auto cli = Open();
    AddTask(*cli, TaskOf("c", TASK_OPEN, 0, 0, kMade, 0));
    ASSERT_EQ(cli->SaveToOwnFile(), SaveResult::Saved);
    // The window follows the file, then changes it in turn.
    ASSERT_TRUE(window->ReloadFromFile());
    EXPECT_EQ(window->LastAttachment(), LedgerAttach::Matched);
    EXPECT_EQ(Ids(*window), Ids(*cli));
    window->m_state[2] = TASK_DONE;
    ASSERT_EQ(window->SaveToOwnFile(), SaveResult::Saved);
    auto reader = Open();
    EXPECT_EQ(reader->LastAttachment(), LedgerAttach::Matched);
    EXPECT_EQ(Ids(*reader), Ids(*cli));
}

TEST_F(Ledger, TheCollectionThatHeldATaskAndItsDeleteAreKeptThroughJournalSnapshotAndRewrite) {
    WriteOutside({"a", "b"});
    auto doc = Open();
    doc->m_ledger[1].heldIn = 0xabcdef;  // every bit a collection's tag has
    doc->m_ledger[1].goneThere = true;
    doc->SetModifiedFlag();
    ASSERT_EQ(doc->SaveToOwnFile(), SaveResult::Saved);
    auto journaled = Open();
    EXPECT_EQ(journaled->LastAttachment(), LedgerAttach::Matched);
    EXPECT_EQ(journaled->m_ledger[1].heldIn, 0xabcdefu);
    EXPECT_TRUE(journaled->m_ledger[1].goneThere);
    EXPECT_FALSE(journaled->m_ledger[0].goneThere);
    EXPECT_EQ(journaled->m_ledger[0].heldIn, 0u);
    EXPECT_TRUE(journaled->m_ledger[1].due == doc->m_ledger[1].due);

    // Found again by evidence after another program moved it, then read from the new snapshot.
    WriteOutside({"b", "a", "c"});
    for (int read = 0; read < 2; ++read) {
        auto moved = Open();
        EXPECT_EQ(moved->m_ledger[0].heldIn, 0xabcdefu) << "read " << read;
        EXPECT_TRUE(moved->m_ledger[0].goneThere);
        EXPECT_EQ(moved->m_ledger[1].heldIn, 0u);
        EXPECT_EQ(moved->m_ledger[2].heldIn, 0u);
    }
}

// A server's delete must not undo a text typed here since it held the task: the save notes the
// edit, a finish alone is no such work, and the note outlives a fresh read.
TEST_F(Ledger, ASaveNotesATextEditOfATaskAServerHeldButNotAFinish) {
    WriteOutside({"a", "b", "c"});
    auto doc = Open();
    for (int s = 0; s < 3; ++s) doc->m_ledger[s].heldIn = 7;
    doc->m_ledger[2].heldIn = 0;
    doc->SetModifiedFlag();
    ASSERT_EQ(doc->SaveToOwnFile(), SaveResult::Saved);
    doc->m_text[0] = "a, edited";
    doc->m_state[1] = TASK_DONE;
    doc->m_text[2] = "c, edited";
    ASSERT_EQ(doc->SaveToOwnFile(), SaveResult::Saved);
    auto reread = Open();
    EXPECT_EQ(reread->LastAttachment(), LedgerAttach::Matched);
    EXPECT_TRUE(reread->m_ledger[0].editedSinceHeld);
    EXPECT_FALSE(reread->m_ledger[1].editedSinceHeld);
    EXPECT_FALSE(reread->m_ledger[2].editedSinceHeld) << "no server held it";
}

TEST_F(Ledger, ALongJournalIsFoldedIntoASnapshot) {
    WriteOutside({"a"});
    auto doc = Open();
    const TaskId id = doc->m_ledger[0].id;
    for (int i = 0; i < 100; ++i) {
        doc->m_mark[0] = i % 2;
        ASSERT_EQ(doc->SaveToOwnFile(), SaveResult::Saved);
    }
    // A save adds some 300 bytes; the journal is folded once it outgrows 16 KiB.
    EXPECT_LT(QFileInfo(LedgerPathOf(m_path)).size(), 20000);
    auto again = Open();
    EXPECT_EQ(again->LastAttachment(), LedgerAttach::Matched);
    EXPECT_EQ(again->m_ledger[0].id, id);
}

// A writer killed at every point of its saves in turn (the failing-calls library sends it
// SIGKILL right before the chosen system call): the next reader finds the ledger describing
// the list exactly as the kill left it, every task with the identity it had.
TEST_F(Ledger, AKillAtAnyPointOfASaveLeavesNoWrongPairing) {
    if (OnWindows())
        GTEST_SKIP() << "the failing-calls library is preloaded (LD_PRELOAD): Linux only";
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) names.push_back("task " + std::to_string(i));
    auto table = std::make_unique<CQuondaDoc>();
    for (const std::string& n : names)
        AddTask(*table, TaskOf(n.c_str(), TASK_OPEN, 0, 0, kMade, 0));
    const QByteArray start = TableToBytes(*table);
    const QString data = m_dir.path() + QStringLiteral("/data");

    int killedAt = 0;
    for (int point = 1; point < 200; ++point) {
        QDir(data).removeRecursively();
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(start);
        file.close();
        std::map<std::string, TaskId> idOf;
        {
            auto doc = Open();
            // Every third task holds a text the code page keeps only with "?".
            for (int s = 0; s < doc->m_count; s += 3) {
                doc->m_wholeText[s] = QStringLiteral("\u2615 ") + QString::number(s);
                doc->m_text[s] = AnsiFromQString(doc->m_wholeText[s]);
            }
            ASSERT_EQ(doc->SaveToOwnFile(), SaveResult::Saved);
            for (int s = 0; s < doc->m_count; ++s) idOf[doc->m_text[s]] = doc->m_ledger[s].id;
        }
        QProcess probe;
        StartProbe(probe, point, {{QStringLiteral("QUONDA_KILL_AT"), QString::number(point)}});
        ASSERT_TRUE(probe.waitForFinished(30000));
        const bool killed = probe.exitStatus() == QProcess::CrashExit;
        if (!killed) {
            ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardOutput().constData();
            break;  // past the last call of the last save
        }
        killedAt = point;
        auto after = Open();
        SCOPED_TRACE("killed before call " + std::to_string(point));
        EXPECT_EQ(after->LastAttachment(), LedgerAttach::Matched);
        ExpectDistinct(*after);
        for (int s = 0; s < after->m_count; ++s) {
            std::string text = after->m_text[s];
            while (!text.empty() && text.back() == '+') text.pop_back();
            auto it = idOf.find(text);
            if (it != idOf.end()) {
                EXPECT_EQ(after->m_ledger[s].id, it->second) << text;
            }
            // A text kept whole stays whole through the kill, with the edits the file holds.
            if (text.rfind("? ", 0) == 0) {
                const QString whole =
                    QStringFromAnsi(after->m_text[s]).replace(0, 1, QChar(0x2615));
                EXPECT_EQ(after->ShownText(s), whole);
            }
        }
    }
    // Four saves pass a few dozen calls: every one of them was a point of death.
    EXPECT_GT(killedAt, 20);
}

// A save that failed after its changes were noted (a failed write, sync or close of the list or
// its journal) leaves them to the next save, which must carry them all to the ledger: else the
// next reader finds a ledger that does not describe the list and pairs it again by evidence.
TEST_F(Ledger, WhatAFailedSaveChangedGoesToTheLedgerWithTheNextSave) {
    if (OnWindows())
        GTEST_SKIP() << "the failing-calls library is preloaded (LD_PRELOAD): Linux only";
    auto table = std::make_unique<CQuondaDoc>();
    for (int i = 0; i < 12; ++i)
        AddTask(*table, TaskOf(("task " + std::to_string(i)).c_str(), TASK_OPEN, 0, 0, kMade, 0));
    const QByteArray start = TableToBytes(*table);
    const QString data = m_dir.path() + QStringLiteral("/data");
    int failedSaves = 0;
    for (const char* call : {"write", "fdatasync", "close"}) {
        for (int at = 1; at <= 8; ++at) {
            SCOPED_TRACE(std::string(call) + " " + std::to_string(at) + " failing");
            QDir(data).removeRecursively();
            QFile file(m_path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(start);
            file.close();
            Open();  // the ledger made once, before the writer starts
            QProcess probe;
            StartProbe(probe, at,
                       {{QStringLiteral("QUONDA_FAIL_CALL"), QString::fromLatin1(call)},
                        {QStringLiteral("QUONDA_FAIL_AT"), QString::number(at)}});
            ASSERT_TRUE(probe.waitForFinished(30000));
            ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit);
            if (probe.exitCode() == 1) ++failedSaves;
            auto after = Open();
            EXPECT_EQ(after->LastAttachment(), LedgerAttach::Matched);
            ExpectDistinct(*after);
        }
    }
    EXPECT_GT(failedSaves, 3);
}

const std::vector<QString>& kWholeTexts = WholeTexts();

TEST_F(Ledger, TextsTheCodePageCannotHoldAreKeptWholeBesideTheirCodePageForm) {
    WriteOutside({"a"});
    auto doc = Open();
    auto plain = std::make_unique<CQuondaDoc>();
    AddTask(*plain, TaskAt(*doc, 0));
    for (const QString& text : kWholeTexts) {
        ASSERT_EQ(WholeTextToKeep(text), text);
        const int s = AddTask(*doc, TaskOf(AnsiFromQString(text), TASK_OPEN, 0, 0, kMade, 0));
        doc->m_wholeText[s] = text;
        AddTask(*plain, TaskAt(*doc, s));
    }
    ASSERT_EQ(doc->SaveToOwnFile(), SaveResult::Saved);
    {
        // Closed before the saves below: Windows replaces no file that is still open.
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), TableToBytes(*plain))
            << "the list file holds the code page's form";
    }

    // Through the journal, and again through a snapshot of their own.
    for (bool folded : {false, true}) {
        SCOPED_TRACE(folded ? "snapshot" : "journal");
        auto again = Open();
        EXPECT_EQ(again->LastAttachment(), LedgerAttach::Matched);
        EXPECT_EQ(again->ShownText(0), QStringLiteral("a"));
        for (int i = 0; i < int(kWholeTexts.size()); ++i)
            EXPECT_EQ(again->ShownText(i + 1), kWholeTexts[i]);
        ASSERT_TRUE(QFile::remove(LedgerPathOf(m_path)));
        auto anew = Open();
        ASSERT_EQ(anew->LastAttachment(), LedgerAttach::NewList);
        for (int s = 1; s < anew->m_count; ++s) anew->m_wholeText[s] = kWholeTexts[s - 1];
        ASSERT_EQ(anew->SaveToOwnFile(), SaveResult::Saved);
    }
}

// A list read on another thread while the window is made is taken over whole: the same tasks,
// ids, prints and whole texts as a read made in place, and the next save goes on from the
// ledger's version as read (one more entry in its journal, not a ledger written anew).
TEST_F(Ledger, AListReadAheadIsTakenOverWithItsLedgerAndTheNextSaveAddsToItsJournal) {
    WriteOutside({"a", "b", "c"});
    {
        auto doc = Open();
        SetWholeText(*doc, 1, WholeTexts()[0]);
        doc->SetModifiedFlag();
        ASSERT_EQ(doc->SaveToOwnFile(), SaveResult::Saved);
    }
    const auto here = Open();
    auto ahead = std::make_unique<CQuondaDoc>();
    {
        const std::unique_ptr<FileReadAhead> read = ahead->ReadAhead(m_path);
        ASSERT_TRUE(ahead->OnOpenDocument(*read));
    }
    ahead->SetPathName(m_path, false);
    EXPECT_EQ(ahead->LastAttachment(), here->LastAttachment());
    EXPECT_EQ(ahead->GetFileStamp(), here->GetFileStamp());
    ASSERT_EQ(ahead->m_count, 3);
    for (int s = 0; s < MAX_TASKS; ++s) {
        ASSERT_EQ(TaskAt(*ahead, s), TaskAt(*here, s)) << "slot " << s;
        ASSERT_TRUE(ahead->m_ledger[s] == here->m_ledger[s]) << "slot " << s;
    }
    EXPECT_EQ(ahead->ShownText(1), WholeTexts()[0]);

    const QByteArray ledgerBefore = FileBytes(LedgerPathOf(m_path));
    m_hooks.SetNow(kLater);
    ahead->m_state[2] = TASK_DONE;
    ahead->m_doneTime[2] = CTime(kLater);
    ahead->SetModifiedFlag();
    ASSERT_EQ(ahead->SaveToOwnFile(), SaveResult::Saved);
    const QByteArray ledgerAfter = FileBytes(LedgerPathOf(m_path));
    EXPECT_GT(ledgerAfter.size(), ledgerBefore.size());
    EXPECT_TRUE(ledgerAfter.startsWith(ledgerBefore)) << "the ledger was written anew";
    auto again = Open();
    EXPECT_EQ(again->LastAttachment(), LedgerAttach::Matched);
    EXPECT_EQ(Ids(*again), Ids(*here));
    EXPECT_EQ(again->m_ledger[2].ChangedAt(TaskField::State), kLater);
    EXPECT_EQ(again->m_ledger[1].ChangedAt(TaskField::State),
              here->m_ledger[1].ChangedAt(TaskField::State));
    EXPECT_EQ(again->ShownText(1), WholeTexts()[0]);
}

TEST_F(Ledger, AWholeTextChangesAndGoesWithItsSaves) {
    WriteOutside({"a", "b"});
    auto doc = Open();
    const QString cafe = QStringLiteral("Caf\u00e9");
    for (int s : {0, 1}) {
        doc->m_wholeText[s] = cafe;
        doc->m_text[s] = AnsiFromQString(cafe);
    }
    ASSERT_EQ(doc->SaveToOwnFile(), SaveResult::Saved);
    // Another accent has the same code-page form: only the ledger changes. The other task's
    // text is edited into one the code page holds: nothing whole is kept for it.
    doc->m_wholeText[0] = QStringLiteral("Caf\u00eb");
    doc->m_text[1] = "Cafe";
    doc->m_wholeText[1].clear();
    doc->SetModifiedFlag();
    ASSERT_EQ(doc->SaveToOwnFile(), SaveResult::Saved);
    auto again = Open();
    EXPECT_EQ(again->ShownText(0), QStringLiteral("Caf\u00eb"));
    EXPECT_EQ(again->ShownText(1), QStringLiteral("Cafe"));
    EXPECT_TRUE(again->m_wholeText[1].isEmpty());
}

TEST_F(Ledger, ATextAnotherProgramChangedShowsAsThatProgramWroteIt) {
    WriteOutside({"a", "b", "c"});
    auto doc = Open();
    for (int s : {0, 1}) {
        doc->m_wholeText[s] = kWholeTexts[s];
        doc->m_text[s] = AnsiFromQString(kWholeTexts[s]);
    }
    ASSERT_EQ(doc->SaveToOwnFile(), SaveResult::Saved);
    // Another program rewrote the first text and left the second as it was.
    auto outside = Open();
    outside->m_text[0] = "? edited elsewhere";
    outside->m_mark[2] = 1;
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(TableToBytes(*outside));
    file.close();

    auto after = Open();
    EXPECT_EQ(after->LastAttachment(), LedgerAttach::Reattached);
    EXPECT_EQ(after->ShownText(0), QStringLiteral("? edited elsewhere"));
    EXPECT_TRUE(after->m_wholeText[0].isEmpty());
    EXPECT_EQ(after->ShownText(1), kWholeTexts[1]);
    // And kept so from then on.
    EXPECT_EQ(Open()->ShownText(1), kWholeTexts[1]);
    EXPECT_TRUE(Open()->m_wholeText[0].isEmpty());
}

}  // namespace
