// Copy and paste of tasks on the board: a task copied whole in the program's own type (and as
// its text) between two windows, lines of text pasted as open tasks, and a paste as one undo
// step that stops at the table's last slot and says so.
#include <gmock/gmock.h>

#include <QClipboard>
#include <QMimeData>

#include "board/boardhistory.h"
#include "quondaview_fixture.h"
#include "tasks/taskclipboard.h"

namespace board_test {
namespace {

class BoardClipboardTest : public BoardTest {
protected:
    void OpenFiledBoard() {
        AddTask(*doc, TaskOf("A", TASK_OPEN, 1, 1, k20240105_0907, 0));
        AddTask(*doc, TaskOf(Sjis("電話する"), TASK_DONE, 1, 1, k20240105_0907, k20240601_0000));
        path = SaveAs(QStringLiteral("tasks.qndlst"));
        OpenBoard();
    }
    QString path;
};

TEST_F(BoardClipboardTest, ADoneTaskCopiedInOneWindowIsPastedWholeInAnother) {
    OpenFiledBoard();
    // The row selected last is the one copied.
    ClickRow(IDC_OPEN_LIST, 0);
    ClickRow(IDC_DONE_LIST, 0);
    ASSERT_TRUE(view->CanCopy());
    view->OnEditCopy();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    EXPECT_EQ(mime->text(), QStringLiteral("電話する"));

    // A second window of the program over another list.
    CQuondaDoc other;
    other.SetTitle(QStringLiteral("無題"));
    CFrameWnd otherFrame(QStringLiteral("Quonda"));
    auto* otherView = new CQuondaView(&other, *settings, &otherFrame);
    otherFrame.SetActiveView(otherView);
    otherFrame.resize(1000, 700);
    otherView->OnInitialUpdate();
    otherFrame.show();
    ASSERT_TRUE(otherView->CanPaste());
    otherView->OnEditPaste();
    ASSERT_EQ(other.m_count, 1);
    EXPECT_EQ(TaskAt(other, 0), TaskAt(*doc, 1));
    EXPECT_EQ(otherView->History().UndoCaption(), QStringLiteral("貼り付け"));
    otherView->OnEditUndo();
    EXPECT_EQ(other.m_count, 0);
    // The first window and its file are as they were.
    EXPECT_TRUE(FileHoldsTheTable());
    EXPECT_EQ(doc->m_count, 2);
}

TEST_F(BoardClipboardTest, EachPastedTaskKeepsWhetherItsDateIsDue) {
    AddTask(*doc, TaskOf("due", TASK_OPEN, 0, 1, k20240105_0907, 0, true));
    AddTask(*doc, TaskOf("dated", TASK_OPEN, 0, 1, k20240105_0907, 0, false));
    path = SaveAs(QStringLiteral("tasks.qndlst"));
    OpenBoard();
    for (int slot : {0, 1}) {
        SCOPED_TRACE(doc->m_text[slot]);
        ClickRow(IDC_OPEN_LIST, slot);
        view->OnEditCopy();
        view->OnEditPaste();
        const int pasted = doc->m_count - 1;
        EXPECT_EQ(doc->m_text[pasted], doc->m_text[slot]);
        EXPECT_EQ(doc->IsDueDate(pasted), doc->IsDueDate(slot));
    }
    // A copy by an earlier version, the program's own type alone: its tasks come as before.
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kTasksMimeType), TasksToClipboard({doc->GetTask(0)}));
    QApplication::clipboard()->setMimeData(mime);
    view->OnEditPaste();
    EXPECT_EQ(doc->m_text[doc->m_count - 1], "due");
    EXPECT_FALSE(doc->IsDueDate(doc->m_count - 1));
}

TEST_F(BoardClipboardTest, PasteIsOfferedAsTheClipboardComesAndGoes) {
    OpenFiledBoard();
    // The board keeps its answer until the clipboard changes: each change must reach it.
    QApplication::clipboard()->clear();
    EXPECT_FALSE(view->CanPaste());
    QApplication::clipboard()->setText(QStringLiteral("牛乳"));
    EXPECT_TRUE(view->CanPaste());
    QApplication::clipboard()->setText(QStringLiteral("  \n"));
    EXPECT_FALSE(view->CanPaste());
    ClickRow(IDC_OPEN_LIST, 0);
    view->OnEditCopy();
    EXPECT_TRUE(view->CanPaste());
}

TEST_F(BoardClipboardTest, LinesOfTextBecomeOpenTasksStampedNowInOneStep) {
    OpenFiledBoard();
    const QByteArray before = FileBytes(path);
    QApplication::clipboard()->setText(QStringLiteral("牛乳\r\n\n  \nパン\r卵\n"));
    view->OnEditPaste();
    ASSERT_EQ(doc->m_count, 5);
    for (int s = 2; s < 5; ++s) {
        EXPECT_EQ(doc->m_state[s], TASK_OPEN);
        EXPECT_EQ(doc->m_time[s].GetTime(), kNow);
    }
    EXPECT_EQ(QStringFromAnsi(doc->m_text[2]) + QStringFromAnsi(doc->m_text[3]) +
                  QStringFromAnsi(doc->m_text[4]),
              QStringLiteral("牛乳パン卵"));
    EXPECT_TRUE(FileHoldsTheTable());
    // The first pasted task is selected.
    EXPECT_EQ(List(IDC_OPEN_LIST)->GetCurSel(), 1);
    view->OnEditUndo();
    EXPECT_EQ(FileBytes(path), before);
}

TEST_F(BoardClipboardTest, ATextWithACharacterTheFileCannotHoldIsRefusedWhole) {
    OpenFiledBoard();
    QApplication::clipboard()->setText(QStringLiteral("牛乳\n😀 party"));
    MarkFileStale();
    view->OnEditPaste();
    EXPECT_EQ(doc->m_count, 2);
    EXPECT_FALSE(FileWasWritten());
    ASSERT_EQ(hooks.messageBoxes().size(), 1u);
    EXPECT_TRUE(hooks.messageBoxes()[0].text.contains(QStringLiteral("U+1F600")));
    EXPECT_FALSE(view->History().CanUndo());
}

TEST_F(BoardClipboardTest, APastePastTheLastSlotAddsWhatFitsSaysHowManyAndIntoAFullTableIsNoStep) {
    for (int i = 0; i < MAX_TASKS - 2; ++i) AddTask(*doc, TaskOf("t", TASK_DONE, 0, 0, 0, 0));
    path = SaveAs(QStringLiteral("tasks.qndlst"));
    OpenBoard();
    QApplication::clipboard()->setText(QStringLiteral("a\nb\nc\nd\ne"));
    view->OnEditPaste();
    EXPECT_EQ(doc->m_count, MAX_TASKS);
    EXPECT_TRUE(FileHoldsTheTable());
    ASSERT_EQ(hooks.messageBoxes().size(), 1u);
    EXPECT_EQ(
        hooks.messageBoxes()[0].text,
        QStringLiteral("リストが一杯のため、2 件を追加し、残りの 3 件は追加しませんでした。"));

    // Into the full table: nothing added, nothing written, and no step that Ctrl+Z would then
    // spend doing nothing; it takes back the paste that added.
    MarkFileStale();
    view->OnEditPaste();
    EXPECT_EQ(doc->m_count, MAX_TASKS);
    EXPECT_FALSE(FileWasWritten());
    EXPECT_FALSE(doc->IsModified());
    ASSERT_EQ(hooks.messageBoxes().size(), 2u);
    EXPECT_EQ(view->History().Count(), 1);
    view->OnEditUndo();
    EXPECT_EQ(doc->m_count, MAX_TASKS - 2);
    EXPECT_FALSE(view->History().CanUndo());
}

TEST(TaskClipboard, DamagedBytesOfTheOwnTypeReadAsNothing) {
    const std::vector<Task> tasks = {{"x", CTime(5), 1, 1, TASK_DONE, CTime(6)}};
    const QByteArray bytes = TasksToClipboard(tasks);
    // The bytes other programs and earlier versions read; the due flag goes in a type beside.
    EXPECT_EQ(bytes.toHex().toStdString(),
              "01000000"  // one task
              "0178"      // "x"
              "0a000080"
              "0500000000000000"  // its item time
              "01000000"
              "01000000"
              "01000000"  // shows its time, marked, done
              "0a000080"
              "0600000000000000");  // its finish time
    const std::optional<std::vector<Task>> back = TasksFromClipboard(bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 1u);
    EXPECT_TRUE(back->front().SameFields(tasks.front()));
    for (const QByteArray& damaged :
         {QByteArray(), bytes.chopped(1), bytes + "x", QByteArray::fromHex("ffffffff"),
          QByteArray::fromHex("11270000")}) {
        EXPECT_EQ(TasksFromClipboard(damaged), std::nullopt) << damaged.toHex().constData();
    }
}

}  // namespace
}  // namespace board_test
