// Undo and redo of the board's commands as the window runs them: each command put back gives the
// file as it was before it, saved, with the lists rebuilt and the task selected; redone, the
// file as the command left it. The history starts afresh with another table.
#include <gmock/gmock.h>

#include <QLineEdit>
#include <functional>

#include "board/boardhistory.h"
#include "framework/listbox.h"
#include "quondaview_fixture.h"
#include "support/platform.h"
#include "support/scoped_user.h"

namespace board_test {
namespace {

// Open A (slot 0), open B (1), done C (2), excluded D (3), open E (4), in a file.
class BoardUndoTest : public BoardTest {
protected:
    // The table is saved before the board opens, so path names a file that already holds all five
    // tasks and the history starts with no step for them.
    void OpenFiledBoard() {
        AddTask(*doc, TaskOf("A", TASK_OPEN, 1, 1, k20240105_0907, 0));
        AddTask(*doc, TaskOf("B", TASK_OPEN, 0, 0, k20240105_0907, k20240601_0000));
        AddTask(*doc, TaskOf("C", TASK_DONE, 0, 1, k20240105_0907, k20240601_0000));
        AddTask(*doc, TaskOf("D", TASK_EXCLUDED, 0, 0, k20240601_0000, k20240601_0000));
        AddTask(*doc, TaskOf("E", TASK_OPEN, 0, 0, k20240601_0000, 0));
        path = SaveAs(QStringLiteral("tasks.qndlst"));
        OpenBoard();
    }
    // Sets what a command's dialog will answer, so it must be called before the click that opens
    // the editor. A null text cancels; otherwise the text is typed and OK clicked, so the dialog's
    // own handling decides the result. Only the pointer is captured, so the text must outlive the
    // hook, as a literal does.
    void AnswerEditor(const char* text) {
        hooks.OnModal([text](CDialog& d) {
            if (text == nullptr) return IDCANCEL;
            FindControl<QLineEdit>(&d, IDC_ITEM_TEXT)->setText(QString::fromUtf8(text));
            FindControl<QPushButton>(&d, IDOK)->click();
            return d.result();
        });
    }
    // The selected row of each list, as "open 1" or "done 0".
    QString Selection() const {
        // Both lists are looked at, so a selection left behind in the other list shows up as "open
        // 1, done 0" and fails the comparison. No selection gives an empty string.
        QStringList selected;
        if (List(IDC_OPEN_LIST)->GetCurSel() >= 0) {
            selected << QStringLiteral("open %1").arg(List(IDC_OPEN_LIST)->GetCurSel());
        }
        if (List(IDC_DONE_LIST)->GetCurSel() >= 0) {
            selected << QStringLiteral("done %1").arg(List(IDC_DONE_LIST)->GetCurSel());
        }
        return selected.join(QStringLiteral(", "));
    }

    QString path;
};

TEST_F(BoardUndoTest, EachCommandUndoneGivesBackItsFileAndRedoneTheCommandsFile) {
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* caption;
        const char* selectedAfterUndo;
        const char* selectedAfterRedo;
    };
    // At the start A, B and E are open rows 0, 1 and 2, C is done row 0, and D is in neither list.
    // An added task therefore lands on open row 3, and undoing it selects nothing, as nothing was
    // selected before.
    const Case cases[] = {
        {"add",
         [this] {
             AnswerEditor("F");
             Click(IDC_ADD);
         },
         "追加", "", "open 3"},
        {"edit",
         [this] {
             ClickRow(IDC_OPEN_LIST, 1);
             AnswerEditor("B2");
             Click(IDC_EDIT_ITEM);
         },
         "訂正", "open 1", "open 1"},
        // A cancelled edit still finished the task now.
        {"edit cancelled",
         [this] {
             ClickRow(IDC_OPEN_LIST, 1);
             AnswerEditor(nullptr);
             Click(IDC_EDIT_ITEM);
         },
         "訂正", "open 1", "open 1"},
        {"finish",
         [this] {
             // Finished, A from slot 0 stands before C from slot 2, hence "done 0" after the redo.
             ClickRow(IDC_OPEN_LIST, 0);
             Click(IDC_FINISH);
         },
         "終了", "open 0", "done 0"},
        {"restore",
         [this] {
             // C returns from slot 2, between B in slot 1 and E in slot 4, so it becomes open row
             // 2.
             ClickRow(IDC_DONE_LIST, 0);
             Click(IDC_RESTORE);
         },
         "戻す", "done 0", "open 2"},
        {"exclude",
         [this] {
             // Excluded, C has a row in neither list, so the redo leaves nothing to select.
             ClickRow(IDC_DONE_LIST, 0);
             Click(IDC_EXCLUDE);
         },
         "排除", "done 0", ""},
        {"up",
         [this] {
             ClickRow(IDC_OPEN_LIST, 2);
             Click(IDC_UP);
         },
         "上へ", "open 2", "open 1"},
        {"down",
         [this] {
             ClickRow(IDC_OPEN_LIST, 0);
             Click(IDC_DOWN);
         },
         "下へ", "open 0", "open 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every pass gets a new document and its own file contents, so no case builds on the
        // changes of another. The board is closed at the end of the pass, before the next one
        // replaces the document.
        doc = std::make_unique<CQuondaDoc>();
        OpenFiledBoard();
        const QByteArray before = FileBytes(path);
        EXPECT_FALSE(view->History().CanUndo());
        c.run();
        hooks.OnModal(nullptr);
        const QByteArray after = FileBytes(path);
        // Without a change in the file the comparisons below would prove nothing, so a command
        // that wrote nothing ends the test here.
        ASSERT_NE(after, before);
        EXPECT_EQ(view->History().UndoCaption(), QString::fromUtf8(c.caption));

        view->OnEditUndo();
        EXPECT_EQ(FileBytes(path), before);
        EXPECT_EQ(Selection(), QString::fromUtf8(c.selectedAfterUndo));
        // One undo empties the history, so the command was recorded as a single step.
        EXPECT_FALSE(view->History().CanUndo());
        EXPECT_EQ(view->History().RedoCaption(), QString::fromUtf8(c.caption));

        view->OnEditRedo();
        EXPECT_EQ(FileBytes(path), after);
        EXPECT_EQ(Selection(), QString::fromUtf8(c.selectedAfterRedo));
        // Nothing here calls a save, so undo and redo have to write the file themselves.
        EXPECT_FALSE(doc->IsModified());
        CloseBoard();
    }
}

TEST_F(BoardUndoTest, ASequenceUndoneToTheStartGivesTheOpeningFile) {
    OpenFiledBoard();
    const QByteArray opening = FileBytes(path);
    ClickRow(IDC_OPEN_LIST, 0);
    Click(IDC_FINISH);
    // With A finished the open rows are B and E, so row 1 is E and it moves above B.
    ClickRow(IDC_OPEN_LIST, 1);
    Click(IDC_UP);
    // The done rows are now A and C, so row 1 is C.
    ClickRow(IDC_DONE_LIST, 1);
    Click(IDC_EXCLUDE);
    AnswerEditor("new");
    Click(IDC_ADD);
    // Four commands make four steps; the row clicks between them add none.
    EXPECT_EQ(view->History().Count(), 4);
    for (int i = 0; i < 4; ++i) view->OnEditUndo();
    EXPECT_EQ(FileBytes(path), opening);
    EXPECT_THAT(Rows(IDC_OPEN_LIST), ::testing::SizeIs(3));
    // Nothing left: a further undo changes nothing.
    MarkFileStale();
    view->OnEditUndo();
    EXPECT_FALSE(FileWasWritten());
}

TEST_F(BoardUndoTest, ATableReadAgainOrAnotherDocumentStartsTheHistoryAfresh) {
    OpenFiledBoard();
    ClickRow(IDC_OPEN_LIST, 0);
    Click(IDC_FINISH);
    ASSERT_TRUE(view->History().CanUndo());
    // As after the file changed outside and was read again.
    view->OnUpdate();
    EXPECT_FALSE(view->History().CanUndo());

    // A is already finished, so this row 0 is B. A new step is needed to see the second reset.
    ClickRow(IDC_OPEN_LIST, 0);
    Click(IDC_FINISH);
    ASSERT_TRUE(view->History().CanUndo());
    // As after New or Open.
    view->OnInitialUpdate();
    EXPECT_FALSE(view->History().CanUndo());
}

TEST_F(BoardUndoTest, AtLeastAHundredStepsAreKept) {
    OpenFiledBoard();
    const QByteArray opening = FileBytes(path);
    for (int i = 0; i < BoardHistory::kStepLimit; ++i) {
        // Rows 0 and 1 take turns, so the row moved has one below it and each press makes a step:
        // A B E becomes B A E, then B E A, E B A, E A B, A E B, and A B E again after six.
        ClickRow(IDC_OPEN_LIST, i % 2);
        Click(IDC_DOWN);
    }
    // Filling the history exactly to its limit must not drop the oldest step, or the undos below
    // would stop short of the opening file.
    EXPECT_EQ(view->History().Count(), BoardHistory::kStepLimit);
    for (int i = 0; i < BoardHistory::kStepLimit; ++i) view->OnEditUndo();
    EXPECT_EQ(FileBytes(path), opening);
}

TEST_F(BoardUndoTest, AnExcludedTaskBroughtBackIsFinishedAgainSavedAndOneStep) {
    OpenFiledBoard();
    const QByteArray before = FileBytes(path);
    hooks.OnModal([](CDialog& d) {
        auto* list = FindControl<CListBox>(&d, IDC_EXCLUDED_LIST);
        EXPECT_EQ(list->GetCount(), 1);
        list->setCurrentRow(0);
        emit list->DblClk();
        EXPECT_EQ(list->GetCount(), 0);
        // The dialog ends with a cancel, yet the task brought back by the double click stays back.
        return IDCANCEL;
    });
    Click(IDC_EXCLUDED_LIST_BUTTON);
    hooks.OnModal(nullptr);
    // Slot 3 changes in state alone: D is done again with both its times as they were.
    EXPECT_EQ(TaskAt(*doc, 3), (TaskOf("D", TASK_DONE, 0, 0, k20240601_0000, k20240601_0000)));
    EXPECT_TRUE(FileHoldsTheTable());
    EXPECT_THAT(Rows(IDC_DONE_LIST), ::testing::SizeIs(2));
    EXPECT_EQ(view->History().UndoCaption(), QStringLiteral("戻す"));
    view->OnEditUndo();
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_THAT(Rows(IDC_DONE_LIST), ::testing::SizeIs(1));
}

TEST_F(BoardUndoTest, AStepWhoseSaveFailedIsKeptAndItsUndoReachesTheFileOnceItCan) {
    if (OnWindows())
        GTEST_SKIP() << "a folder's permission bits do not stop a save on Windows; failed saves "
                        "there are caused in document_save_failure_win_test";
    OpenFiledBoard();
    const QByteArray opening = FileBytes(path);
    // A folder the user cannot write to: every save fails and is reported.
    ASSERT_TRUE(MakeFolderUnwritable());
    {
        // Permission bits do not stop root, so the command runs as an unprivileged user. The block
        // ends before the folder's rights are given back.
        ScopedUnprivilegedUser nobody;
        ClickRow(IDC_OPEN_LIST, 0);
        Click(IDC_FINISH);
    }
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(hooks.messageBoxes().size(), 1u);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(FileBytes(path), opening);
    // The finish never reached the file but stands in memory, so its step must remain for the user
    // to undo.
    ASSERT_TRUE(view->History().CanUndo());
    view->OnEditUndo();
    EXPECT_EQ(FileBytes(path), opening);
    // The file held the opening bytes even before the undo, so it is the cleared modified flag
    // that shows this save went through.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->m_state[0], TASK_OPEN);
}

}  // namespace
}  // namespace board_test
