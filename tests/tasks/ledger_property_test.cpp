// Seeded random writers on one list: the window and a second window (with undo and redo, each
// following the file before it acts, or acting on what it last read so that its save merges
// with what the others wrote since), quonda-cli and another writer process, both sometimes
// killed at a random point of a save, and outside programs that rewrite the file without the
// ledger, keeping the tasks, moving them, editing one or dropping one. After every step a new
// reader finds every task that survived with the identity it had, no identity on two tasks, a
// ledger that describes the file or was joined to it once (the reader after it matches), and,
// after a merge, every change of either side to a task or field the other left alone.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "store/quondadoc.h"
#include "support/scoped_hooks.h"
#include "support/task_table.h"
#include "tasks/boardcommands.h"
#include "tasks/tablestep.h"

namespace {

constexpr int64_t kMade = 1735603200;

// Edits add "+" (here) or "!" (outside); what is left is the task's own name.
std::string NameOf(std::string text) {
    while (!text.empty() && (text.back() == '+' || text.back() == '!')) text.pop_back();
    return text;
}

class Writer {
public:
    Writer(const QString& path) : m_path(path) {}

    // Follows the file as the window does when another program changed it.
    void Follow() {
        if (!m_doc) {
            m_doc = std::make_unique<CQuondaDoc>();
            ASSERT_TRUE(m_doc->OnOpenDocument(m_path));
            m_doc->SetPathName(m_path, false);
            return;
        }
        if (m_doc->GetFileStamp() != StampOfFile(m_path)) {
            ASSERT_TRUE(m_doc->ReloadFromFile());
            m_undo.clear();
            m_redo.clear();
        }
    }

    // With follow false the writer acts on the table it last read or wrote, as a window does
    // whose file changed while the user was at work: its save merges.
    void Act(std::mt19937& random, int& names, bool follow = true) {
        if (follow || !m_doc) Follow();
        CQuondaDoc& d = *m_doc;
        const std::map<TaskId, Task> base = TasksById(d);
        const int s = d.m_count > 0 ? int(random() % unsigned(d.m_count)) : 0;
        std::optional<TableStep> step;
        const unsigned kind = random() % 8;
        switch (kind) {
            case 0:
                if (d.m_count > 0 && d.m_state[s] == TASK_OPEN)
                    step = FinishItemStep(d, s, CTime(kMade + 10));
                break;
            case 1:
                if (d.m_count > 0 && d.m_state[s] == TASK_DONE) step = RestoreItemStep(d, s);
                break;
            case 2:
                if (d.m_count > 1) step = MoveTaskStep(d, s, (s + 1) % d.m_count);
                break;
            case 3:
                if (d.m_count > 0) {
                    Task v;
                    step = BeginEditItemStep(d, s, CTime(kMade + 20), v);
                    v.text += "+";
                    EndEditItemStep(d, *step, v);
                }
                break;
            case 4:
                if (!m_undo.empty()) {
                    m_undo.back().PutBack(d);
                    m_redo.push_back(std::move(m_undo.back()));
                    m_undo.pop_back();
                }
                break;
            case 5:
                if (!m_redo.empty()) {
                    m_redo.back().MakeAgain(d);
                    m_undo.push_back(std::move(m_redo.back()));
                    m_redo.pop_back();
                }
                break;
            default:
                if (CanAddItem(d))
                    step = AddItemStep(d, {("t" + std::to_string(names++)).c_str(),
                                           CTime(kMade + 60 * names), 0, 0});
        }
        if (step) {
            m_undo.push_back(std::move(*step));
            m_redo.clear();
        }
        d.NoteChanges();
        const std::map<TaskId, Task> mine = TasksById(d);
        const std::map<TaskId, Task> theirs = TasksById(*Read(m_path));
        bool merged = false;
        d.SetOutsideChangeHandler([&] {
            // As the window does: merged, saved, and a history that no longer fits let go.
            if (!d.MergeWithOwnFile()) return SaveResult::Failed;
            merged = true;
            return d.SaveToOwnFile();
        });
        EXPECT_EQ(d.SaveToOwnFile(), SaveResult::Saved);
        d.SetOutsideChangeHandler(nullptr);
        if (!merged) return;
        m_undo.clear();
        m_redo.clear();
        ExpectBothSidesKept(base, mine, theirs, TasksById(*Read(m_path)));
    }

private:
    static std::unique_ptr<CQuondaDoc> Read(const QString& path) {
        auto doc = std::make_unique<CQuondaDoc>();
        EXPECT_TRUE(doc->OnOpenDocument(path));
        return doc;
    }
    static std::map<TaskId, Task> TasksById(const CQuondaDoc& doc) {
        std::map<TaskId, Task> tasks;
        for (int s = 0; s < doc.m_count; ++s) tasks[doc.m_ledger[s].id] = doc.GetTask(s);
        return tasks;
    }
    // Each field changed on one side only (against what this writer last knew) has that side's
    // value after the merge; a task new on either side is there.
    static void ExpectBothSidesKept(const std::map<TaskId, Task>& base,
                                    const std::map<TaskId, Task>& mine,
                                    const std::map<TaskId, Task>& theirs,
                                    const std::map<TaskId, Task>& merged) {
        const auto fieldOf = [](const std::map<TaskId, Task>& side, const TaskId& id, int f) {
            const auto it = side.find(id);
            return it == side.end() ? std::optional<uint64_t>()
                                    : std::optional<uint64_t>(it->second.ledger.print.field[f]);
        };
        std::set<TaskId> ids;
        for (const auto& side : {&mine, &theirs})
            for (const auto& [id, task] : *side) ids.insert(id);
        for (const TaskId& id : ids) {
            const bool mineHas = mine.count(id) != 0, theirsHas = theirs.count(id) != 0;
            // New on one side: kept. Dropped by the other side: the merge keeps it.
            if (!base.count(id) || !(mineHas && theirsHas)) {
                EXPECT_TRUE(merged.count(id)) << "a task of one side is gone";
                continue;
            }
            for (int f = 0; f < kTaskFieldCount; ++f) {
                const auto b = fieldOf(base, id, f), m = fieldOf(mine, id, f),
                           t = fieldOf(theirs, id, f), after = fieldOf(merged, id, f);
                ASSERT_TRUE(after.has_value()) << "a task both sides hold is gone";
                if (m != b && t == b) {
                    EXPECT_EQ(after, m) << "this side's change, field " << f;
                }
                if (t != b && m == b) {
                    EXPECT_EQ(after, t) << "the other side's change, field " << f;
                }
            }
        }
    }

    static FileStamp StampOfFile(const QString& path) {
        auto probe = std::make_unique<CQuondaDoc>();
        probe->OnOpenDocument(path);
        probe->SetPathName(path, false);
        return probe->GetFileStamp();
    }

    QString m_path;
    std::unique_ptr<CQuondaDoc> m_doc;
    std::vector<TableStep> m_undo;
    std::vector<TableStep> m_redo;
};

class LedgerProperty : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override {
        m_data = m_dir.filePath(QStringLiteral("data"));
        m_savedData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_data.toUtf8());
        m_path = m_dir.filePath(QStringLiteral("work.qndlst"));
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", m_savedData); }

    // Another program rewrites the file from what it reads, knowing nothing of the ledger.
    void RewriteOutside(std::mt19937& random) {
        auto doc = std::make_unique<CQuondaDoc>();
        ASSERT_TRUE(doc->OnOpenDocument(m_path));
        std::vector<Task> tasks;
        for (int s = 0; s < doc->m_count; ++s) tasks.push_back(TaskAt(*doc, s));
        if (tasks.size() > 2) {
            switch (random() % 4) {
                case 0:
                    std::rotate(tasks.begin(), tasks.begin() + 1, tasks.end());
                    break;
                case 1:
                    tasks[random() % tasks.size()].text += "!";
                    break;
                case 2:
                    tasks.erase(tasks.begin() + long(random() % tasks.size()));
                    break;
                default:
                    break;  // the same tasks, written anew
            }
        }
        auto out = std::make_unique<CQuondaDoc>();
        for (const Task& t : tasks) AddTask(*out, t);
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(TableToBytes(*out));
    }

    // A writer in another process, killed before a random call of its saves now and then.
    void RunProcess(std::mt19937& random) {
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_data);
        if (random() % 2 == 0) KillAtRandom(env, random);
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(QUONDA_LEDGER_PROBE),
                    {m_path, QString::number(random()), QStringLiteral("2")});
        ASSERT_TRUE(probe.waitForFinished(30000));
    }

    // quonda-cli, one command, killed before a random call of its save now and then.
    void RunCli(std::mt19937& random, int& names) {
        QStringList args;
        const QString row = QString::number(1 + random() % 4);
        switch (random() % 4) {
            case 0:
                args = {QStringLiteral("finish"), m_path, row};
                break;
            case 1:
                args = {QStringLiteral("restore"), m_path, QStringLiteral("1")};
                break;
            case 2:
                args = {QStringLiteral("up"), m_path, row};
                break;
            default:
                args = {QStringLiteral("add"), m_path, QStringLiteral("t%1").arg(names++),
                        QStringLiteral("--time"), QStringLiteral("2025/01/05 10:00:00")};
        }
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_data);
        env.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Tokyo"));
        if (random() % 3 == 0) KillAtRandom(env, random);
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(QUONDA_CLI), args);
        ASSERT_TRUE(cli.waitForFinished(30000));
    }

    void KillAtRandom(QProcessEnvironment& env, std::mt19937& random) {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUONDA_FAILING_CALLS));
        // The sanitizer build's runtime need not come first: the library is built without it.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   QStringLiteral("verify_asan_link_order=0:detect_leaks=0"));
        env.insert(QStringLiteral("QUONDA_FAIL_UNDER"), m_dir.path());
        env.insert(QStringLiteral("QUONDA_KILL_AT"), QString::number(1 + random() % 24));
    }

    void Run(bool merging);

    QTemporaryDir m_dir;
    QString m_data;
    QByteArray m_savedData;
    QString m_path;
};

// The steps of one seed. Without merging, every writer follows the file before it acts.
void LedgerProperty::Run(bool merging) {
    std::mt19937 random(GetParam());
    ScopedHooks hooks;
    hooks.SetNow(kMade);
    {
        auto start = std::make_unique<CQuondaDoc>();
        for (int i = 0; i < 8; ++i)
            AddTask(*start,
                    TaskOf(("t" + std::to_string(i)).c_str(), TASK_OPEN, 0, 0, kMade + 60 * i, 0));
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(TableToBytes(*start));
    }
    int names = 8;
    Writer window(m_path), second(m_path);
    std::map<std::string, TaskId> idOf;
    for (int step = 0; step < 40; ++step) {
        const unsigned what = random() % (merging ? 8 : 6);
        bool outside = false;
        if (what < 2) {
            window.Act(random, names, !merging || what == 0);
        } else if (what == 2) {
            second.Act(random, names);
        } else if (what == 3) {
            if (merging) {
                second.Act(random, names, false);
            } else {
                RunProcess(random);
            }
        } else if (what == 4) {
            RewriteOutside(random);
            outside = true;
        } else if (what == 6) {
            RunProcess(random);
        } else if (what == 7) {
            RunCli(random, names);
        }
        SCOPED_TRACE("step " + std::to_string(step) + ", kind " + std::to_string(what));
        auto reader = std::make_unique<CQuondaDoc>();
        ASSERT_TRUE(reader->OnOpenDocument(m_path));
        if (!outside && step > 0) {
            EXPECT_EQ(reader->LastAttachment(), LedgerAttach::Matched);
        }
        std::set<TaskId> seen;
        std::map<std::string, std::vector<int>> slotsOf;
        for (int s = 0; s < reader->m_count; ++s) {
            EXPECT_TRUE(seen.insert(reader->m_ledger[s].id).second) << "slot " << s;
            const std::string name = NameOf(reader->m_text[s]);
            if (name.rfind("new ", 0) == 0) continue;  // the other process's own tasks
            slotsOf[name].push_back(s);
        }
        for (const auto& [name, held] : slotsOf) {
            const auto known = idOf.find(name);
            if (known == idOf.end()) {
                idOf.emplace(name, reader->m_ledger[held.front()].id);
                continue;
            }
            int holders = 0;
            for (int s : held) {
                if (reader->m_ledger[s].id == known->second) {
                    ++holders;
                } else {
                    // Only the losing version of a field both sides changed, kept excluded.
                    EXPECT_TRUE(merging && reader->m_state[s] == TASK_EXCLUDED) << name;
                }
            }
            EXPECT_EQ(holders, 1) << name << " lost its identity";
        }
        auto next = std::make_unique<CQuondaDoc>();
        ASSERT_TRUE(next->OnOpenDocument(m_path));
        EXPECT_EQ(next->LastAttachment(), LedgerAttach::Matched);
    }
}

TEST_P(LedgerProperty, EveryTaskThatSurvivesKeepsItsIdentity) {
    Run(false);
}

TEST_P(LedgerProperty, WritersThatMergeKeepBothSidesAndEveryIdentity) {
    Run(true);
}

// Seed 53 once found a writer killed after replacing the list whose unmarked intent a later
// save continued.
INSTANTIATE_TEST_SUITE_P(Seeds, LedgerProperty, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 53u));

}  // namespace
