// quonda-cli keeps the ledger as the board does: each command, run as a process on a list the
// window has open, leaves every task with its identity and times only the fields it changed;
// the window, following the file, finds the ids the command left.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "cli_process.h"
#include "store/quondadoc.h"
#include "support/task_table.h"

namespace {

constexpr int64_t kMade = 1735603200;  // 2024-12-31 09:00 in Tokyo

using Fields = std::set<TaskField>;

struct CliChange {
    const char* name;
    QStringList args;                       // after the file
    std::map<std::string, Fields> changed;  // by text: the fields the command timed
    bool adds = false;
};

class CliLedger : public ::testing::TestWithParam<CliChange> {};

TEST_P(CliLedger, EachCommandKeepsTheIdsAndTimesOnlyWhatItChanged) {
    const CliChange& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.qndlst"));
    auto window = std::make_unique<CQuondaDoc>();
    AddTask(*window, TaskOf("A", TASK_OPEN, 0, 0, kMade, 0));
    AddTask(*window, TaskOf("B", TASK_OPEN, 0, 0, kMade + 60, 0));
    AddTask(*window, TaskOf("C", TASK_DONE, 0, 0, kMade + 120, kMade));
    ASSERT_TRUE(window->OnSaveDocument(path));
    window->SetPathName(path, false);
    std::map<std::string, LedgerEntry> before;
    for (int s = 0; s < window->m_count; ++s) before[window->m_text[s]] = window->m_ledger[s];

    const int64_t start = QDateTime::currentSecsSinceEpoch();
    const CliRun run = RunCliProcess(QStringList{c.args.front(), path} + c.args.mid(1));
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    ASSERT_TRUE(window->ReloadFromFile());
    EXPECT_EQ(window->LastAttachment(), LedgerAttach::Matched);

    int made = 0;
    for (int s = 0; s < window->m_count; ++s) {
        const LedgerEntry& e = window->m_ledger[s];
        const auto it = before.find(window->m_text[s]);
        if (it == before.end()) {
            ++made;
            EXPECT_GE(e.created, start);
            continue;
        }
        EXPECT_EQ(e.id, it->second.id) << it->first;
        const auto changed = c.changed.find(it->first);
        for (int f = 0; f < kTaskFieldCount; ++f) {
            const bool timed = changed != c.changed.end() && changed->second.count(TaskField(f));
            if (timed) {
                EXPECT_GE(e.changed[f], start) << it->first << ", field " << f;
            } else {
                EXPECT_EQ(e.changed[f], it->second.changed[f]) << it->first << ", field " << f;
            }
        }
    }
    EXPECT_EQ(made, c.adds ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CliLedger,
    ::testing::Values(CliChange{"Add", {"add", "new", "--time", "2025/01/05 10:00:00"}, {}, true},
                      CliChange{"Finish", {"finish", "1"}, {{"A", {TaskField::State}}}},
                      CliChange{"Restore", {"restore", "1"}, {{"C", {TaskField::State}}}},
                      CliChange{"Exclude", {"exclude", "1"}, {{"C", {TaskField::State}}}},
                      // A move changes no field: the ids go with the tasks to their new slots.
                      CliChange{"Up", {"up", "2"}, {}}, CliChange{"Down", {"down", "1"}, {}},
                      // Commands that only read leave every time as it was.
                      CliChange{"List", {"list"}, {}},
                      CliChange{"Export", {"export", "--format", "csv"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

std::vector<QByteArray> ExportedUids(const QString& path, const QStringList& environment = {}) {
    const CliRun run = RunCliProcess({"export", path, "--format", "ics"}, environment);
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    std::vector<QByteArray> uids;
    for (const QByteArray& line : run.out.split('\n'))
        if (line.startsWith("UID:")) uids.push_back(line.mid(4).trimmed());
    return uids;
}

// The ledger's ids are what an export names the tasks by: a task edited between two exports is
// the same task in both. A list whose ledger cannot be kept (its folder cannot be made) is
// named by text and time as before, the same from one export to the next.
TEST(CliExport, AnEditedTaskKeepsItsUidAndAListWithoutALedgerIsExportedAsBefore) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.qndlst"));
    auto window = std::make_unique<CQuondaDoc>();
    AddTask(*window, TaskOf("A", TASK_OPEN, 0, 0, kMade, 0));
    AddTask(*window, TaskOf("B", TASK_OPEN, 0, 0, kMade + 60, 0));
    ASSERT_TRUE(window->OnSaveDocument(path));
    window->SetPathName(path, false);
    const std::vector<QByteArray> before = ExportedUids(path);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0], window->m_ledger[0].id.ToString().toLatin1() + "@quonda");
    ASSERT_TRUE(window->ReloadFromFile());
    window->m_text[0] = "A, edited";
    window->m_time[0] = CTime(kMade + 3600);
    ASSERT_EQ(window->SaveToOwnFile(), SaveResult::Saved);
    EXPECT_EQ(ExportedUids(path), before);

    // Where the program's data would go is a file: no ledger can be written there.
    const QString blocked = dir.filePath(QStringLiteral("data-is-a-file"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QStringList noLedger{QStringLiteral("XDG_DATA_HOME=") + blocked};
    const std::vector<QByteArray> plain = ExportedUids(path, noLedger);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(ExportedUids(path, noLedger), plain);
    EXPECT_NE(plain[0], before[0]);
}

}  // namespace
