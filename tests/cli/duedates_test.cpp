// A due date is a date the user gave: how each way of making a task dates it, and what the
// one rule (CQuondaDoc::IsDueDate) then means to quonda-cli due and to each export.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>

#include "cli/dueselection.h"
#include "cli/export/exporters.h"
#include "cli/export/exporttask.h"
#include "store/quondadoc.h"
#include "support/file_bytes.h"
#include "support/scoped_hooks.h"
#include "support/scoped_timezone.h"
#include "support/task_table.h"
#include "sync/documentlist.h"
#include "sync/merge.h"
#include "sync/vtodo.h"
#include "tasks/boardcommands.h"

namespace {

constexpr int64_t kNow = 1735606800;    // 2024-12-31 10:00 in Tokyo
constexpr int64_t kPast = kNow - 3600;  // an hour ago, shown with its time
// 1735610400, which is 11:00 in Tokyo and 02:00 UTC: the same instant as the date lines of the two
// server cases.
constexpr int64_t kAhead = kNow + 3600;

struct DueCase {
    const char* name;
    // Makes slot 0 of an empty list at kNow.
    std::function<void(CQuondaDoc&, const QString& path)> make;
    // The one answer expected of every check in the test body; where a check looks for DTSTART,
    // its opposite is expected.
    bool due;
};

class DueDates : public ::testing::TestWithParam<DueCase> {};

TEST_P(DueDates, OnlyADateTheUserGaveIsDueEverywhere) {
    const DueCase& c = GetParam();
    // The zone and the clock must be in place before make runs, because the cases build, open and
    // merge tasks against them.
    ScopedTimeZone zone("Asia/Tokyo");
    ScopedHooks hooks;
    hooks.SetNow(kNow);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.qndlst"));
    auto doc = std::make_unique<CQuondaDoc>();
    c.make(*doc, path);
    // An ASSERT that fails inside a case's function leaves only that function, so this count also
    // ends the test when no task was made.
    ASSERT_EQ(doc->m_count, 1);
    EXPECT_EQ(doc->IsDueDate(0), c.due);

    // Within a day from now every one of these dates is reached.
    const bool listed = !DueSlots(*doc, CTime(kNow), CTime(kNow + 86400)).empty();
    // Overdue tasks are listed too: AddWithTime is dated an hour before kNow and is still expected
    // here.
    EXPECT_EQ(listed, c.due) << "quonda-cli due";
    const std::vector<Task> tasks = ExportTasks(*doc);
    const std::string ics = ExportIcs(tasks, CTime(kNow));
    // The leading CRLF ties the match to the start of a line, so the letters DUE inside another
    // property would not count.
    EXPECT_EQ(ics.find("\r\nDUE") != std::string::npos, c.due) << ics;
    // With the line above this demands exactly one of the two properties: a date that is not due
    // is still exported, as a start.
    EXPECT_EQ(ics.find("\r\nDTSTART") != std::string::npos, !c.due) << ics;
    EXPECT_EQ(ExportTodoTxt(tasks).find(" due:") != std::string::npos, c.due) << "todo.txt";
    // The sync: DUE for a due date, DTSTART for any other, and read back as it went.
    const QByteArray object = NewVTodo("u", doc->GetTask(0), 0, CTime(kNow));
    EXPECT_EQ(object.contains("\r\nDUE"), c.due) << object.toStdString();
    EXPECT_EQ(object.contains("\r\nDTSTART"), !c.due) << object.toStdString();
    // Reading the object back shows that the choice between DUE and DTSTART is enough to carry the
    // flag: nothing else is handed from the writer to the reader.
    const std::optional<RemoteTask> back = ReadVTodo(object, CTime(kNow), nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->task.ledger.due, c.due) << "sync";
}

// A task the sync brings from a server whose item carries this date line.
void FromServer(CQuondaDoc& d, const QString& path, const char* dateLine) {
    // Names the list without opening anything; no file exists at the path in the server cases.
    d.SetPathName(path, false);
    const QByteArray object =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//Client//EN\r\nBEGIN:VTODO\r\n"
        "UID:x\r\nDTSTAMP:20241231T000000Z\r\nSUMMARY:from the server\r\n" +
        QByteArray(dateLine) + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    const std::optional<RemoteTask> read = ReadVTodo(object, CTime(kNow), nullptr);
    ASSERT_TRUE(read);
    RemoteItem item;
    item.href = "/c/x.ics";
    item.uid = read->uid;
    item.task = read->task;
    // The time counts as derived only if the item carried neither date; a DTSTART alone is enough
    // to make it a given one.
    item.timeDerived = !read->hasDue && !read->hasStart;
    SyncedList list = SyncedListOf(d);
    MergeInput in;
    // The local side is still empty, so the merge sees one item that only the server has.
    in.local = list.read();
    in.remote = {item};
    in.now = CTime(kNow);
    in.newUid = [] { return QByteArray("n"); };
    ASSERT_TRUE(list.apply(MergeSync(in).table));
}

// Built from the fixed clock, so two calls can stand for the proposal shown and the proposal
// returned, differing only in what a case changes.
Task Proposal() {
    return ProposedTask(CTime(kNow));
}

// What the item editor gives back.
Task Item(const char* text, int64_t time, int showTime, bool due) {
    Task t;
    t.text = text;
    t.time = CTime(time);
    t.showTime = showTime;
    t.ledger.due = due;
    return t;
}

// The names reach GoogleTest through the last argument, so they must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DueDates,
    ::testing::Values(DueCase{"EditorProposalKept",
                              [](CQuondaDoc& d, const QString&) {
                                  Task v = Proposal();
                                  v.text = "kept";
                                  // Only the text differs from the proposal, and a changed text
                                  // does not make the date one the user gave.
                                  v.ledger.due = GivesDueDate(Proposal(), v);
                                  AddItem(d, v);
                              },
                              false},
                      DueCase{"EditorDateChanged",
                              [](CQuondaDoc& d, const QString&) {
                                  Task v = Proposal();
                                  v.text = "changed";
                                  v.time = CTime(kAhead);
                                  // The time moved from kNow to kAhead, and that difference alone
                                  // makes the date due.
                                  v.ledger.due = GivesDueDate(Proposal(), v);
                                  AddItem(d, v);
                              },
                              true},
                      DueCase{"EditedLaterToAnotherDate",
                              [](CQuondaDoc& d, const QString&) {
                                  AddItem(d, Item("later", kNow, 0, false));
                                  const Task shown = BeginEditItem(d, 0, CTime(kNow));
                                  Task v = shown;
                                  v.time = CTime(kAhead);
                                  // Compared with what the editor showed for this task, not with a
                                  // fresh proposal.
                                  v.ledger.due = GivesDueDate(shown, v);
                                  EndEditItem(d, 0, v);
                              },
                              true},
                      // The editor's 期限 box unticked: the date stays, and is due no more.
                      DueCase{"MadeAMereDateInTheEditor",
                              [](CQuondaDoc& d, const QString&) {
                                  AddItem(d, Item("undue", kAhead, 1, true));
                                  Task v = BeginEditItem(d, 0, CTime(kNow));
                                  // Set directly, because the time is unchanged and a comparison
                                  // of dates would not tell that the box was unticked.
                                  v.ledger.due = false;
                                  EndEditItem(d, 0, v);
                              },
                              false},
                      DueCase{"EditKeepingTheDate",
                              [](CQuondaDoc& d, const QString&) {
                                  AddItem(d, Item("kept", kNow, 0, false));
                                  Task v = BeginEditItem(d, 0, CTime(kNow));
                                  // The due flag travels from BeginEditItem to EndEditItem as it
                                  // was, so a renamed task stays not due.
                                  v.text = "renamed";
                                  EndEditItem(d, 0, v);
                              },
                              false},
                      // What quonda-cli add --time does; without it the task is dated now, not due.
                      DueCase{"AddWithTime",
                              [](CQuondaDoc& d, const QString&) {
                                  AddItem(d, Item("typed", kPast, 1, true));
                              },
                              true},
                      DueCase{"FirstMetWithADatePast",
                              [](CQuondaDoc& d, const QString& path) {
                                  // A second document serves only to produce the bytes of a list;
                                  // the one under test meets the task by opening that file.
                                  CQuondaDoc file;
                                  AddTask(file, TaskOf("old", TASK_OPEN, 0, 1, kPast, 0));
                                  WriteFileBytes(path, TableToBytes(file));
                                  ASSERT_TRUE(d.OnOpenDocument(path));
                              },
                              false},
                      DueCase{"ServerDue",
                              [](CQuondaDoc& d, const QString& path) {
                                  FromServer(d, path, "DUE:20241231T020000Z");
                              },
                              true},
                      DueCase{"ServerStartAlone",
                              [](CQuondaDoc& d, const QString& path) {
                                  FromServer(d, path, "DTSTART:20241231T020000Z");
                              },
                              false},
                      DueCase{"FirstMetWithADateAhead",
                              [](CQuondaDoc& d, const QString& path) {
                                  CQuondaDoc file;
                                  // Same file as in FirstMetWithADatePast but for the text and a
                                  // date two hours later, which now lies ahead of the clock and so
                                  // is taken as due.
                                  AddTask(file, TaskOf("soon", TASK_OPEN, 0, 1, kAhead, 0));
                                  WriteFileBytes(path, TableToBytes(file));
                                  ASSERT_TRUE(d.OnOpenDocument(path));
                              },
                              true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
