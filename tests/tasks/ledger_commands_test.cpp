// What each command leaves in the ledger: the task it acted on keeps its identity, and only the
// fields it changed get the moment of the command as their change time. Undo and redo put back
// the ids and times they touched; a paste and an add make new tasks; a move changes no field;
// a rewrite by another program times what it changed when its file was written.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "store/quondadoc.h"
#include "support/scoped_hooks.h"
#include "support/task_table.h"
#include "tasks/boardcommands.h"
#include "tasks/tablestep.h"

namespace {

constexpr int64_t kMade = 1735603200;  // 2024-12-31 09:00 in Tokyo
constexpr int64_t kLater = kMade + 3600;
constexpr int64_t kLatest = kMade + 7200;

using Fields = std::set<TaskField>;
const Fields kAll = {TaskField::Text, TaskField::Time, TaskField::Mark, TaskField::State};

struct ChangeCase {
    const char* name;
    // The command, run at kLater on open A and B and finished C (slots 0, 1, 2).
    std::function<void(CQuondaDoc&)> command;
    // For each task by its text before the command, the fields that changed at kLater.
    std::map<std::string, Fields> changed;
    // Tasks the command made, by text.
    std::vector<std::string> made;
};

// Undo and redo of a step made at kLater, then undone or made again at kLatest.
void Undone(CQuondaDoc& doc, const std::function<TableStep(CQuondaDoc&)>& make) {
    TableStep step = make(doc);
    FrameworkHooks().now = [] { return kLatest; };
    step.PutBack(doc);
}
void Redone(CQuondaDoc& doc, const std::function<TableStep(CQuondaDoc&)>& make) {
    TableStep step = make(doc);
    FrameworkHooks().now = [] { return kLatest; };
    step.PutBack(doc);
    step.MakeAgain(doc);
}

class LedgerChanges : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(LedgerChanges, TimeOnlyTheFieldsTheCommandChanged) {
    const ChangeCase& c = GetParam();
    ScopedHooks hooks;
    hooks.SetNow(kMade);
    auto doc = std::make_unique<CQuondaDoc>();
    AddTask(*doc, TaskOf("A", TASK_OPEN, 0, 0, kMade, 0));
    AddTask(*doc, TaskOf("B", TASK_OPEN, 1, 0, kMade + 60, 0));
    AddTask(*doc, TaskOf("C", TASK_DONE, 0, 0, kMade + 120, kMade));
    doc->NoteChanges();
    std::map<std::string, TaskId> idOf;
    for (int s = 0; s < doc->m_count; ++s) idOf[doc->m_text[s]] = doc->m_ledger[s].id;

    hooks.SetNow(kLater);
    c.command(*doc);
    doc->NoteChanges();

    std::set<TaskId> seen;
    std::vector<std::string> made;
    for (int s = 0; s < doc->m_count; ++s) {
        const LedgerEntry& e = doc->m_ledger[s];
        EXPECT_TRUE(seen.insert(e.id).second) << "slot " << s << " shares its id";
        std::string name;
        for (const auto& [text, id] : idOf)
            if (id == e.id) name = text;
        if (name.empty()) {
            made.push_back(doc->m_text[s]);
            EXPECT_EQ(e.created, kLater);
            continue;
        }
        EXPECT_EQ(e.created, kMade) << name;
        const auto it = c.changed.find(name);
        const Fields expected = it == c.changed.end() ? Fields{} : it->second;
        for (TaskField f : kAll) {
            EXPECT_EQ(e.ChangedAt(f), expected.count(f) ? kLater : kMade)
                << name << ", field " << static_cast<int>(f);
        }
    }
    EXPECT_EQ(made, c.made);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, LedgerChanges,
    ::testing::Values(
        ChangeCase{"Add",
                   [](CQuondaDoc& d) {
                       AddItem(d, {"new", CTime(kLater), 0, 0});
                   },
                   {},
                   {"new"}},
        ChangeCase{"Finish",
                   [](CQuondaDoc& d) { FinishItem(d, 0, CTime(kLater)); },
                   {{"A", {TaskField::State}}},
                   {}},
        ChangeCase{"Exclude",
                   [](CQuondaDoc& d) { ExcludeItem(d, 2, CTime(kLater)); },
                   {{"C", {TaskField::State}}},
                   {}},
        ChangeCase{
            "Restore", [](CQuondaDoc& d) { RestoreItem(d, 2); }, {{"C", {TaskField::State}}}, {}},
        ChangeCase{"BringBack",
                   [](CQuondaDoc& d) {
                       ExcludeItem(d, 2, CTime(kLater));
                       BringBackItem(d, 2);
                   },
                   {{"C", {TaskField::State}}},
                   {}},
        ChangeCase{"EditText",
                   [](CQuondaDoc& d) {
                       Task v = BeginEditItem(d, 1, CTime(kLater));
                       v.text = "B!";
                       EndEditItem(d, 1, v);
                   },
                   {{"B", {TaskField::Text}}},
                   {}},
        ChangeCase{"EditTimeAndMark",
                   [](CQuondaDoc& d) {
                       Task v = BeginEditItem(d, 0, CTime(kLater));
                       v.time = CTime(kLatest);
                       v.showTime = 1;
                       v.mark = 1;
                       EndEditItem(d, 0, v);
                   },
                   {{"A", {TaskField::Time, TaskField::Mark}}},
                   {}},
        ChangeCase{
            "EditCancelled", [](CQuondaDoc& d) { BeginEditItem(d, 0, CTime(kLater)); }, {}, {}},
        ChangeCase{"Move", [](CQuondaDoc& d) { SwapTasks(d, 0, 1); }, {}, {}},
        ChangeCase{"Paste",
                   [](CQuondaDoc& d) {
                       PasteTasksStep(d, {d.GetTask(0), Task{"p"}});
                   },
                   {},
                   {"A", "p"}},
        ChangeCase{"FinishUndone",
                   [](CQuondaDoc& d) {
                       Undone(d, [](CQuondaDoc& x) { return FinishItemStep(x, 0, CTime(kLater)); });
                   },
                   {},
                   {}},
        ChangeCase{"FinishRedone",
                   [](CQuondaDoc& d) {
                       Redone(d, [](CQuondaDoc& x) { return FinishItemStep(x, 0, CTime(kLater)); });
                   },
                   {{"A", {TaskField::State}}},
                   {}},
        ChangeCase{
            "MoveUndone",
            [](CQuondaDoc& d) { Undone(d, [](CQuondaDoc& x) { return MoveTaskStep(x, 0, 1); }); },
            {},
            {}},
        // Written by a program that knows nothing of the ledger (its file dated kLater): found
        // again by evidence, with that time for the fields it changed alone.
        ChangeCase{"OutsideRewrite",
                   [](CQuondaDoc& d) {
                       QTemporaryDir dir;
                       const QString path = dir.filePath(QStringLiteral("list.qndlst"));
                       ASSERT_TRUE(d.OnSaveDocument(path));
                       d.SetPathName(path, false);
                       auto theirs = std::make_unique<CQuondaDoc>();
                       for (int s = 0; s < d.m_count; ++s) theirs->SetTask(s, d.GetTask(s));
                       theirs->m_count = d.m_count;
                       theirs->m_text[1] = "B!";
                       theirs->m_mark[2] = 1;
                       QFile file(path);
                       ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                       file.write(TableToBytes(*theirs));
                       ASSERT_TRUE(file.flush());
                       // In UTC: under wine a local time is converted with a zone of its own.
                       ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(kLater, Qt::UTC),
                                                    QFileDevice::FileModificationTime));
                       file.close();
                       ASSERT_TRUE(d.ReloadFromFile());
                       EXPECT_EQ(d.LastAttachment(), LedgerAttach::Reattached);
                   },
                   {{"B", {TaskField::Text}}, {"C", {TaskField::Mark}}},
                   {}},
        ChangeCase{"AddRedoneKeepsItsId",
                   [](CQuondaDoc& d) {
                       TableStep step = AddItemStep(d, {"new", CTime(kLater), 0, 0});
                       const TaskId id = d.m_ledger[3].id;
                       step.PutBack(d);
                       step.MakeAgain(d);
                       EXPECT_EQ(d.m_ledger[3].id, id);
                   },
                   {},
                   {"new"}},
        ChangeCase{"AddUndoneThenAnotherAddIsAnotherTask",
                   [](CQuondaDoc& d) {
                       TableStep step = AddItemStep(d, {"new", CTime(kLater), 0, 0});
                       const TaskId id = d.m_ledger[3].id;
                       step.PutBack(d);
                       AddItem(d, {"other", CTime(kLater), 0, 0});
                       EXPECT_NE(d.m_ledger[3].id, id);
                   },
                   {},
                   {"other"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
