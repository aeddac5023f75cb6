// The one road of every change: a list that another writer saved between quonda-cli's read and
// its write is merged with the command's change by the tasks' identities, both kept; a file that
// became another list, or none this program can read, is not written over.
#include "cli/listfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cli/messages.h"
#include "cli/report.h"
#include "cli_process.h"
#include "framework/filestamp.h"
#include "framework/frameworkstrings.h"
#include "store/quondadoc.h"
#include "support/file_bytes.h"
#include "support/scoped_hooks.h"
#include "support/task_table.h"
#include "tasks/boardcommands.h"

namespace {

QByteArray OneTaskFile(const char* text) {
    auto doc = std::make_unique<CQuondaDoc>();
    AddTask(*doc, TaskOf(text, TASK_OPEN, 0, 0, 1704413220, 0));
    return TableToBytes(*doc);
}

// The command's own change: one task added.
ChangeResult AddMine(CQuondaDoc& doc) {
    Task values = ProposedTask(CTime(1735606800));
    values.text = "mine";
    AddItem(doc, values);
    return ChangeResult::Changed;
}

// The list as the next reader finds it: text and state of each task by slot, and its ids.
struct ListSeen {
    std::vector<std::pair<CString, int>> tasks;
    std::vector<TaskId> ids;
    LedgerAttach how = LedgerAttach::NewList;
};

ListSeen ReadList(const QString& path) {
    ListSeen seen;
    auto doc = std::make_unique<CQuondaDoc>();
    ScopedHooks quiet;
    if (!doc->OnOpenDocument(path)) return seen;
    for (int s = 0; s < doc->m_count; ++s) {
        seen.tasks.emplace_back(doc->m_text[s], doc->m_state[s]);
        seen.ids.push_back(doc->m_ledger[s].id);
    }
    seen.how = doc->LastAttachment();
    return seen;
}

bool AllDistinct(const std::vector<TaskId>& ids) {
    return std::set<TaskId>(ids.begin(), ids.end()).size() == ids.size();
}

TEST(ChangeList, MergesWhatAnotherWriterSavedSinceTheReadKeepingBothChanges) {
    using Tasks = std::vector<std::pair<CString, int>>;
    struct Case {
        const char* name;
        // The other writer, run between quonda-cli's read and its save.
        std::function<void(const QString& path)> meanwhile;
        Tasks after;
    };
    const auto otherCli = [](QStringList args) {
        return [args](const QString& path) {
            const CliRun run = RunCliProcess(QStringList{args.front(), path} + args.mid(1));
            ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        };
    };
    const Case cases[] = {
        {"another quonda-cli adds a task",
         otherCli({"add", "theirs"}),
         {{"A", TASK_OPEN}, {"B", TASK_OPEN}, {"theirs", TASK_OPEN}, {"mine", TASK_OPEN}}},
        {"another quonda-cli finishes a task",
         otherCli({"finish", "1"}),
         {{"A", TASK_DONE}, {"B", TASK_OPEN}, {"mine", TASK_OPEN}}},
        // No ledger kept by that writer: its version is found again by evidence first.
        {"a program that knows no ledger edits a task",
         [](const QString& path) {
             auto theirs = TableOf({"A", "B, edited"});
             WriteFileBytes(path, TableToBytes(*theirs));
         },
         {{"A", TASK_OPEN}, {"B, edited", TASK_OPEN}, {"mine", TASK_OPEN}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.qndlst"));
        ASSERT_TRUE(TableOf({"A", "B"})->OnSaveDocument(path));
        const std::vector<TaskId> before = ReadList(path).ids;

        ScopedHooks hooks;
        const int status = ChangeList(path, false, [&](CQuondaDoc& doc) {
            c.meanwhile(path);
            return AddMine(doc);
        });
        EXPECT_EQ(status, kExitDone);
        EXPECT_TRUE(hooks.messages().isEmpty()) << hooks.messages().join('\n').toStdString();

        const ListSeen seen = ReadList(path);
        EXPECT_EQ(seen.tasks, c.after);
        EXPECT_EQ(seen.how, LedgerAttach::Matched);
        EXPECT_TRUE(AllDistinct(seen.ids));
        ASSERT_GE(seen.ids.size(), 2u);
        EXPECT_EQ(seen.ids[0], before[0]);
        EXPECT_EQ(seen.ids[1], before[1]);
    }
}

TEST(ChangeList, LeavesAFileThatBecameAnotherListOrNoListAsTheOtherWriterLeftIt) {
    struct Case {
        const char* name;
        bool fileAtStart;
        QByteArray theirs;
    };
    const Case cases[] = {
        {"another list written over it", true, OneTaskFile("theirs")},
        {"bytes that are no list", true, QByteArray("\xff\xff\xff\x7f", 4)},
        {"another list created where there was none", false, OneTaskFile("theirs")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("list.qndlst"));
        if (c.fileAtStart) WriteFileBytes(path, OneTaskFile("mine"));
        ScopedHooks hooks;
        const int status = ChangeList(path, true, [&](CQuondaDoc& doc) {
            WriteFileBytes(path, c.theirs);
            return AddMine(doc);
        });
        EXPECT_EQ(status, kExitRefused);
        EXPECT_EQ(FileBytes(path), c.theirs);
        EXPECT_EQ(
            hooks.messages(),
            QStringList{CliText::Tr(CliText::kNotMergeable).arg(QDir::toNativeSeparators(path))});
    }
}

TEST(ChangeList, WritesNothingWhenNothingChanged) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("list.qndlst"));
    WriteFileBytes(path, OneTaskFile("mine"));
    const FileStamp before = StampOfPath(path);
    ScopedHooks hooks;
    for (const ChangeResult result : {ChangeResult::Unchanged, ChangeResult::Refused}) {
        ChangeList(path, false, [&](CQuondaDoc&) { return result; });
        EXPECT_EQ(StampOfPath(path), before);
    }
    EXPECT_TRUE(hooks.messages().isEmpty());
}

// Shell users run commands side by side (a script, two terminals): each add lands, once, with
// an identity of its own, however their reads and saves interleave.
TEST(QuondaCliProcesses, AddsRunAtOnceAllLandWithDistinctIds) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.qndlst"));
    // Large enough that a read and a save take long enough for the others to come between.
    auto table =
        FullTable([](int i) { return NumberedTask(i, "task " + std::to_string(i), TASK_OPEN); });
    table->m_count = 2000;
    ASSERT_TRUE(table->OnSaveDocument(path));
    table.reset();

    constexpr int kRounds = 3;
    constexpr int kAtOnce = 6;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Tokyo"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    std::set<CString> added;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < kAtOnce; ++i) {
            const QString text = QStringLiteral("added %1-%2").arg(round).arg(i);
            added.insert(text.toStdString());
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->setProcessEnvironment(env);
            runs.back()->start(QStringLiteral(QUONDA_CLI), {QStringLiteral("add"), path, text});
        }
        for (auto& run : runs) {
            ASSERT_TRUE(run->waitForFinished(60000));
            EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().constData();
        }
    }

    const ListSeen seen = ReadList(path);
    EXPECT_EQ(seen.how, LedgerAttach::Matched);
    ASSERT_EQ(seen.tasks.size(), size_t(2000 + kRounds * kAtOnce));
    std::map<CString, int> found;
    for (const auto& [text, state] : seen.tasks) ++found[text];
    for (const CString& text : added) EXPECT_EQ(found[text], 1) << text;
    EXPECT_TRUE(AllDistinct(seen.ids));
}

}  // namespace
