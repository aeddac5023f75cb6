// The board's commands driven through its buttons and lists: what each does to the table, the
// two lists, the row maps, the buttons and the file.
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>

#include "framework/listbox.h"
#include "quondaview_fixture.h"
#include "support/platform.h"
#include "support/scoped_user.h"
#include "support/whole_texts.h"

namespace board_test {
namespace {

using ::testing::ElementsAre;

// Slots 0 to 6: open with time and star, open without text, separator, done, open date only,
// excluded, done.
class BoardCommandsTest : public BoardTest {
protected:
    // Gaps are deliberate: slot 1 has no text and slot 5 is excluded, so neither shows in a list.
    // Open rows 0, 1, 2 stand for slots 0, 2, 4 and done rows 0, 1 for slots 3, 6, so code that
    // takes a row number for a slot number fails the tests.
    void AddTable() {
        AddTask(*doc, TaskOf(Sjis("牛乳を買う"), TASK_OPEN, 1, 1, k20240105_0907, 0));
        AddTask(*doc, TaskOf("", TASK_OPEN, 0, 0, k20240105_0907, 0));
        AddTask(*doc, TaskOf(Sjis("-仕事"), TASK_OPEN, 0, 0, k20240105_0907, 0));
        AddTask(*doc, TaskOf(Sjis("電話する"), TASK_DONE, 0, 1, k20240105_0907, k20240601_0000));
        AddTask(*doc, TaskOf(Sjis("報告書"), TASK_OPEN, 0, 0, k20240601_0000, 0));
        AddTask(*doc, TaskOf(Sjis("古い"), TASK_EXCLUDED, 0, 0, k20240105_0907, k20240601_0000));
        // Finished one day after slot 3, so the two done rows carry different dates, 24/6/1 and
        // 24/6/2.
        AddTask(*doc,
                TaskOf(Sjis("会議"), TASK_DONE, 0, 0, k20240105_0907, k20240601_0000 + 86400));
    }
    // The table in its file, the board open over it, and the file marked so that any write
    // shows.
    void OpenFiledBoard() {
        AddTable();
        SaveAs(QStringLiteral("tasks.qndlst"));
        OpenBoard();
        // Comes last, so that FileWasWritten() compares with the stamp of the file as it stood
        // once the board was open. A test that checks a second command must mark again after the
        // first one saves.
        MarkFileStale();
    }

    // Each editor records what it shows, then gets text typed and OK pressed (or is cancelled).
    void AnswerEditors(const QString& text, bool ok) {
        // The handler runs later, when a command opens the dialog, so the text and the flag are
        // captured by value.
        hooks.OnModal([this, text, ok](CDialog& d) {
            // One entry for each editor opened, in the form "2024/ 1/ 5  9: 7: 0 time mark
            // [text]"; "time" and "mark" appear when their boxes are ticked.
            editorShown << FindControl<QLineEdit>(&d, IDC_ITEM_TIME)->text() +
                               (FindControl<QCheckBox>(&d, IDC_SHOW_TIME)->isChecked() ? " time"
                                                                                       : "") +
                               (FindControl<QCheckBox>(&d, IDC_MARK)->isChecked() ? " mark" : "") +
                               " [" + FindControl<QLineEdit>(&d, IDC_ITEM_TEXT)->text() + "]";
            if (!ok) return IDCANCEL;
            FindControl<QLineEdit>(&d, IDC_ITEM_TEXT)->setText(text);
            // OK is really clicked so that the dialog's own check of the text runs. The handler
            // then returns whatever result the dialog holds, which is how an empty text can still
            // end in a refusal.
            FindControl<QPushButton>(&d, IDOK)->click();
            return d.result();
        });
    }

    // Grows through a whole test: its size counts the editors opened, and last() is the latest
    // one.
    QStringList editorShown;
};

TEST_F(BoardCommandsTest, StartsWithBothListsBuiltAndNoSelectionButtons) {
    AddTable();
    OpenBoard();
    EXPECT_THAT(Rows(IDC_OPEN_LIST), ElementsAre(QStringLiteral("★24/ 1/ 5  9: 7牛乳を買う"),
                                                 QStringLiteral("--------       -仕事"),
                                                 QStringLiteral("  24/ 6/ 1      報告書")));
    // Entry r is the slot shown in row r. Slot 1 is passed over because it has no text, slot 3
    // because it is done, slot 5 because it is excluded.
    EXPECT_THAT(OpenMap(), ElementsAre(0, 2, 4));
    EXPECT_THAT(Rows(IDC_DONE_LIST),
                ElementsAre(QStringLiteral("24/ 6/ 1 電話する"), QStringLiteral("24/ 6/ 2 会議")));
    EXPECT_THAT(DoneMap(), ElementsAre(3, 6));
    // Enabled() looks at just the seven buttons that depend on a selection, so the two that need
    // none are checked separately below.
    EXPECT_EQ(Enabled(), "");
    EXPECT_TRUE(FindControl<QPushButton>(view, IDC_ADD)->isEnabled());
    EXPECT_TRUE(FindControl<QPushButton>(view, IDC_EXCLUDED_LIST_BUTTON)->isEnabled());
    EXPECT_EQ(List(IDC_OPEN_LIST)->GetItemHeight(), 17);
    EXPECT_EQ(List(IDC_DONE_LIST)->GetItemHeight(), 17);
}

TEST_F(BoardCommandsTest, EachListsSelectionEnablesItsOwnButtons) {
    AddTable();
    OpenBoard();
    ClickRow(IDC_DONE_LIST, 1);
    // A done row can be excluded or restored; finishing, editing and moving need an open row.
    EXPECT_EQ(Enabled(), "IDC_EXCLUDE IDC_RESTORE");
    ClickRow(IDC_OPEN_LIST, 1);
    // The done row stays selected when an open row is clicked, so IDC_RESTORE remains on. Row 1 of
    // 3 can move both ways; below, row 0 loses IDC_UP and row 2 loses IDC_DOWN.
    EXPECT_EQ(Enabled(),
              "IDC_FINISH IDC_EXCLUDE IDC_EDIT_ITEM IDC_UP IDC_DOWN IDC_RESTORE IDC_RELEASE");
    ClickRow(IDC_OPEN_LIST, 0);
    EXPECT_EQ(Enabled(), "IDC_FINISH IDC_EXCLUDE IDC_EDIT_ITEM IDC_DOWN IDC_RESTORE IDC_RELEASE");
    ClickRow(IDC_OPEN_LIST, 2);
    EXPECT_EQ(Enabled(), "IDC_FINISH IDC_EXCLUDE IDC_EDIT_ITEM IDC_UP IDC_RESTORE IDC_RELEASE");
    // Neither a click on the selected row nor one below the last row clears the selection.
    ClickRow(IDC_OPEN_LIST, 2);
    CModelListBox* list = List(IDC_OPEN_LIST);
    // Three rows of 17 pixels end at 51, so a point 3 pixels above the bottom of the viewport hits
    // no row.
    const QPoint below(5, list->viewport()->height() - 3);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Built by hand because ClickRow needs a row to hit. Control is held since in Qt's item
        // views a Control click can take a selection away.
        QMouseEvent event(type, below, list->viewport()->mapToGlobal(below), Qt::LeftButton,
                          Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(list->viewport(), &event);
    }
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(List(IDC_DONE_LIST)->GetCurSel(), 1);
}

TEST_F(BoardCommandsTest, FinishMovesTheTaskToTheDidListUnderTodayAndSaves) {
    OpenFiledBoard();
    ClickRow(IDC_OPEN_LIST, 0);
    Click(IDC_FINISH);
    // Finishing changes the state and the finish time, which becomes the fixed clock's kNow; text,
    // flags and item time stay.
    EXPECT_EQ(TaskAt(*doc, 0), (TaskOf(Sjis("牛乳を買う"), TASK_DONE, 1, 1, k20240105_0907, kNow)));
    EXPECT_THAT(OpenMap(), ElementsAre(2, 4));
    // The list follows slot order and not finish date: slot 0, finished on 24/12/31, stands above
    // the two June tasks.
    EXPECT_THAT(Rows(IDC_DONE_LIST),
                ElementsAre(QStringLiteral("24/12/31 牛乳を買う"),
                            QStringLiteral("24/ 6/ 1 電話する"), QStringLiteral("24/ 6/ 2 会議")));
    EXPECT_THAT(DoneMap(), ElementsAre(0, 3, 6));
    EXPECT_EQ(List(IDC_OPEN_LIST)->GetCurSel(), -1);
    EXPECT_EQ(Enabled(), "");
    EXPECT_TRUE(FileHoldsTheTable());
    // A successful save clears the modified flag that the change set.
    EXPECT_FALSE(doc->IsModified());

    // Restored, it stands at its slot's place again and keeps its finish time.
    ClickRow(IDC_DONE_LIST, 0);
    MarkFileStale();
    Click(IDC_RESTORE);
    EXPECT_EQ(TaskAt(*doc, 0), (TaskOf(Sjis("牛乳を買う"), TASK_OPEN, 1, 1, k20240105_0907, kNow)));
    EXPECT_THAT(OpenMap(), ElementsAre(0, 2, 4));
    EXPECT_THAT(DoneMap(), ElementsAre(3, 6));
    EXPECT_EQ(Enabled(), "");
    EXPECT_TRUE(FileHoldsTheTable());
}

TEST_F(BoardCommandsTest, ExcludeTakesTheDidSelectionWhileAToDoRowIsSelected) {
    OpenFiledBoard();
    ClickRow(IDC_DONE_LIST, 1);
    ClickRow(IDC_OPEN_LIST, 0);
    // Slot 0 was clicked last, yet slot 6 is excluded: with a row selected in both lists, the done
    // row wins.
    Click(IDC_EXCLUDE);
    EXPECT_EQ(TaskAt(*doc, 6),
              (TaskOf(Sjis("会議"), TASK_EXCLUDED, 0, 0, k20240105_0907, k20240601_0000 + 86400)));
    EXPECT_EQ(doc->m_state[0], TASK_OPEN);
    EXPECT_THAT(DoneMap(), ElementsAre(3));
    EXPECT_THAT(OpenMap(), ElementsAre(0, 2, 4));
    EXPECT_EQ(Enabled(), "");
    EXPECT_TRUE(FileHoldsTheTable());

    // Only the excluded-items dialog lists it now; showing it rebuilds and saves nothing.
    ClickRow(IDC_OPEN_LIST, 1);
    // The exclusion above has just saved the file, so a fresh stamp is needed before checking that
    // the dialog writes nothing.
    MarkFileStale();
    QStringList listed;
    hooks.OnModal([&listed](CDialog& d) {
        auto* list = FindControl<CListBox>(&d, IDC_EXCLUDED_LIST);
        for (int r = 0; r < list->GetCount(); ++r) listed << QStringFromAnsi(list->GetText(r));
        return IDOK;
    });
    Click(IDC_EXCLUDED_LIST_BUTTON);
    // Slot 6 is listed above slot 5, and the date shown is the item date, 24/1/5, not the finish
    // date.
    EXPECT_THAT(listed, ElementsAre(QStringLiteral("24/ 1/ 5       会議"),
                                    QStringLiteral("24/ 1/ 5       古い")));
    // A rebuild drops the selection, so a row that is still selected shows that the lists were
    // left alone.
    EXPECT_EQ(List(IDC_OPEN_LIST)->GetCurSel(), 1);
    EXPECT_FALSE(FileWasWritten());
}

TEST_F(BoardCommandsTest, AddOpensTheEditorOnNowAndFillsTheNextSlot) {
    OpenFiledBoard();
    AnswerEditors(QStringLiteral("新しい"), true);
    Click(IDC_ADD);
    // The new item starts at the clock's kNow, 10:00 on 2024-12-31, with both boxes unticked and
    // no text. Single digits are padded with a space, not a zero.
    EXPECT_THAT(editorShown, ElementsAre(QStringLiteral("2024/12/31 10: 0: 0 []")));
    EXPECT_EQ(doc->m_count, 8);
    // The seven tasks fill slots 0 to 6, so the new one goes to slot 7, with zero as its finish
    // time.
    EXPECT_EQ(TaskAt(*doc, 7), (TaskOf(Sjis("新しい"), TASK_OPEN, 0, 0, kNow, 0)));
    EXPECT_EQ(Rows(IDC_OPEN_LIST).last(), QStringLiteral("  24/12/31      新しい"));
    EXPECT_THAT(OpenMap(), ElementsAre(0, 2, 4, 7));
    EXPECT_TRUE(FileHoldsTheTable());

    // Cancelled: nothing at all.
    MarkFileStale();
    AnswerEditors(QString(), false);
    Click(IDC_ADD);
    EXPECT_EQ(doc->m_count, 8);
    EXPECT_FALSE(FileWasWritten());

    // An empty text would be a task that no list shows: the editor refuses it and says why.
    AnswerEditors(QString(), true);
    Click(IDC_ADD);
    EXPECT_EQ(doc->m_count, 8);
    EXPECT_FALSE(FileWasWritten());
    ASSERT_EQ(hooks.messageBoxes().size(), 1u);
    EXPECT_EQ(hooks.messageBoxes()[0].text,
              QStringLiteral("内容が空です。タスクの内容を入力してください。"));
}

TEST_F(BoardCommandsTest, AddFillsTheLastSlotAndThenOpensNoEditor) {
    // One slot is left free. The tasks are done ones, so the open list starts empty and the added
    // task is its single row.
    for (int i = 0; i < MAX_TASKS - 1; ++i) {
        AddTask(*doc, TaskOf(FormatString("task %d", i), TASK_DONE, 0, 0, kNow, kNow));
    }
    SaveAs(QStringLiteral("full.qndlst"));
    OpenBoard();
    MarkFileStale();
    AnswerEditors(QStringLiteral("最後"), true);
    Click(IDC_ADD);
    EXPECT_EQ(doc->m_count, MAX_TASKS);
    EXPECT_EQ(doc->m_text[MAX_TASKS - 1], Sjis("最後"));
    EXPECT_THAT(OpenMap(), ElementsAre(MAX_TASKS - 1));
    EXPECT_TRUE(FileHoldsTheTable());

    MarkFileStale();
    Click(IDC_ADD);
    // Still 1, from the first click: on a full table the command returns before opening an editor,
    // and without a message.
    EXPECT_EQ(editorShown.size(), 1);
    EXPECT_EQ(doc->m_count, MAX_TASKS);
    EXPECT_FALSE(FileWasWritten());
    EXPECT_TRUE(hooks.messages().isEmpty());
}

TEST_F(BoardCommandsTest, EditReopensAndStampsTheTaskEvenWhenCancelled) {
    OpenFiledBoard();
    ClickRow(IDC_OPEN_LIST, 2);
    AnswerEditors(QString(), false);
    Click(IDC_EDIT_ITEM);
    EXPECT_THAT(editorShown, ElementsAre(QStringLiteral("2024/ 6/ 1  0: 0: 0 [報告書]")));
    // Cancelling leaves the text and flags alone but still sets the finish time, from 0 to kNow,
    // although the task stays open. The table has therefore changed, and it is saved.
    EXPECT_EQ(TaskAt(*doc, 4), (TaskOf(Sjis("報告書"), TASK_OPEN, 0, 0, k20240601_0000, kNow)));
    EXPECT_EQ(Enabled(), "");
    EXPECT_TRUE(FileHoldsTheTable());

    // The edit dropped the selection, so a row must be clicked again before the next one.
    ClickRow(IDC_OPEN_LIST, 0);
    MarkFileStale();
    AnswerEditors(QStringLiteral("豆乳を買う"), true);
    Click(IDC_EDIT_ITEM);
    EXPECT_EQ(editorShown.last(), QStringLiteral("2024/ 1/ 5  9: 7: 0 time mark [牛乳を買う]"));
    EXPECT_EQ(TaskAt(*doc, 0), (TaskOf(Sjis("豆乳を買う"), TASK_OPEN, 1, 1, k20240105_0907, kNow)));
    EXPECT_EQ(Rows(IDC_OPEN_LIST).first(), QStringLiteral("★24/ 1/ 5  9: 7豆乳を買う"));
    EXPECT_TRUE(FileHoldsTheTable());
}

// A text a server brought whole (an emoji): the row shows it whole, the editor too, an edit that
// keeps it is taken, and the list's ledger keeps it whole beside the file's code-page form.
TEST_F(BoardCommandsTest, ATextKeptWholeShowsAndIsEditedWhole) {
    AddTable();
    const QString coffee = WholeTexts()[0];
    // Set before the save, so that the whole text is already stored with the file when the board
    // opens. Slot 4 is open row 2, the row clicked below.
    SetWholeText(*doc, 4, coffee);
    SaveAs(QStringLiteral("tasks.qndlst"));
    OpenBoard();
    EXPECT_EQ(Rows(IDC_OPEN_LIST).last(), QStringLiteral("  24/ 6/ 1      ") + coffee);
    ClickRow(IDC_OPEN_LIST, 2);
    AnswerEditors(coffee + QStringLiteral(" 2kg"), true);
    Click(IDC_EDIT_ITEM);
    EXPECT_THAT(editorShown, ElementsAre(QStringLiteral("2024/ 6/ 1  0: 0: 0 [") + coffee + "]"));
    EXPECT_TRUE(hooks.messages().isEmpty());
    EXPECT_EQ(Rows(IDC_OPEN_LIST).last(), QStringLiteral("  24/ 6/ 1      ") + coffee + " 2kg");
    EXPECT_TRUE(FileHoldsTheTable());
    // The table itself holds the code-page form, while the rows above show the whole text.
    EXPECT_EQ(doc->m_text[4], AnsiFromQString(coffee + QStringLiteral(" 2kg")));

    // A second document reads everything from disk, so the whole text cannot come from the memory
    // of the first.
    CQuondaDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(doc->GetPathName()));
    EXPECT_EQ(reread.ShownText(4), coffee + QStringLiteral(" 2kg"));
}

TEST_F(BoardCommandsTest, UpAndDownMoveOneRowAndKeepTheTaskSelectedAwayFromTheEnds) {
    OpenFiledBoard();
    // Row 2 (slot 4) up past the finished slot 3: slots 2 and 4 exchange all but the finish time.
    doc->m_doneTime[2] = CTime(111);
    ClickRow(IDC_OPEN_LIST, 2);
    Click(IDC_UP);
    // The finish time stays with the slot: 111 was put in slot 2 and is still there after the
    // tasks changed places, while slot 4 keeps its 0.
    EXPECT_EQ(TaskAt(*doc, 2), (TaskOf(Sjis("報告書"), TASK_OPEN, 0, 0, k20240601_0000, 111)));
    EXPECT_EQ(TaskAt(*doc, 4), (TaskOf(Sjis("-仕事"), TASK_OPEN, 0, 0, k20240105_0907, 0)));
    EXPECT_EQ(doc->m_state[3], TASK_DONE);
    EXPECT_THAT(Rows(IDC_OPEN_LIST), ElementsAre(QStringLiteral("★24/ 1/ 5  9: 7牛乳を買う"),
                                                 QStringLiteral("  24/ 6/ 1      報告書"),
                                                 QStringLiteral("--------       -仕事")));
    EXPECT_EQ(List(IDC_OPEN_LIST)->GetCurSel(), 1);
    // The selection followed the task from row 2 to row 1, a middle row, so both move buttons are
    // on. IDC_RESTORE is off because no done row is selected.
    EXPECT_EQ(Enabled(), "IDC_FINISH IDC_EXCLUDE IDC_EDIT_ITEM IDC_UP IDC_DOWN IDC_RELEASE");
    EXPECT_TRUE(FileHoldsTheTable());

    // Row 1 up past the hidden empty slot 1: it becomes the first row and nothing stays
    // selected.
    MarkFileStale();
    Click(IDC_UP);
    EXPECT_EQ(doc->m_text[0], Sjis("報告書"));
    // The exchange was between slots 2 and 0, the slots of the two neighbouring rows; the empty
    // slot between them was not touched.
    EXPECT_EQ(doc->m_text[1], "");
    EXPECT_EQ(doc->m_text[2], Sjis("牛乳を買う"));
    EXPECT_EQ(List(IDC_OPEN_LIST)->GetCurSel(), -1);
    EXPECT_EQ(Enabled(), "");
    EXPECT_TRUE(FileHoldsTheTable());

    // Down from the first row stays selected; down onto the last row does not.
    ClickRow(IDC_OPEN_LIST, 0);
    Click(IDC_DOWN);
    EXPECT_EQ(List(IDC_OPEN_LIST)->GetCurSel(), 1);
    EXPECT_EQ(Enabled(), "IDC_FINISH IDC_EXCLUDE IDC_EDIT_ITEM IDC_UP IDC_DOWN IDC_RELEASE");
    // Takes the task from slot 2 to slot 4. With the step before it, this undoes both moves up, so
    // the rows are back in their first order.
    Click(IDC_DOWN);
    EXPECT_THAT(Rows(IDC_OPEN_LIST), ElementsAre(QStringLiteral("★24/ 1/ 5  9: 7牛乳を買う"),
                                                 QStringLiteral("--------       -仕事"),
                                                 QStringLiteral("  24/ 6/ 1      報告書")));
    EXPECT_EQ(List(IDC_OPEN_LIST)->GetCurSel(), -1);
    EXPECT_EQ(Enabled(), "");
    EXPECT_TRUE(FileHoldsTheTable());

    // At the ends the buttons are off, and the commands themselves refuse.
    MarkFileStale();
    const QByteArray before = TableToBytes(*doc);
    ClickRow(IDC_OPEN_LIST, 2);
    // Called directly, because click() on a disabled button does nothing and would never reach the
    // command's own check of the ends.
    Access::OnDown(*view);
    ClickRow(IDC_OPEN_LIST, 0);
    Access::OnUp(*view);
    EXPECT_EQ(TableToBytes(*doc), before);
    EXPECT_FALSE(FileWasWritten());
}

TEST_F(BoardCommandsTest, ReleaseDropsBothSelectionsAndWritesNothing) {
    OpenFiledBoard();
    ClickRow(IDC_OPEN_LIST, 1);
    ClickRow(IDC_DONE_LIST, 0);
    Click(IDC_RELEASE);
    EXPECT_EQ(List(IDC_OPEN_LIST)->GetCurSel(), -1);
    EXPECT_EQ(List(IDC_DONE_LIST)->GetCurSel(), -1);
    EXPECT_EQ(Enabled(), "");
    EXPECT_FALSE(FileWasWritten());
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(BoardCommandsTest, CommandsWithoutASelectedRowChangeNothing) {
    OpenFiledBoard();
    const QByteArray before = TableToBytes(*doc);
    // An answer is prepared so that an editor opened by mistake would be recorded in editorShown
    // and change the table, instead of going unnoticed.
    AnswerEditors(QStringLiteral("x"), true);
    Access::RunSelectionCommands(*view);
    EXPECT_EQ(TableToBytes(*doc), before);
    EXPECT_TRUE(editorShown.isEmpty());
    EXPECT_FALSE(FileWasWritten());
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(BoardCommandsTest, ATickedFilterNarrowsBothListsAndKeepsTheMoveButtonsOff) {
    OpenFiledBoard();
    // Each word matches a different task, slot 2 and slot 6. Both stay listed with the two boxes
    // ticked, so one matching word is enough for a task to show.
    FindControl<QLineEdit>(view, IDC_FILTER_EDIT3)->setText(QStringLiteral("仕事"));
    FindControl<QLineEdit>(view, IDC_FILTER_EDIT5)->setText(QStringLiteral("会議"));
    Click(IDC_FILTER_CHECK3);
    Click(IDC_FILTER_CHECK5);
    // The separator matches and so shows its date.
    EXPECT_THAT(Rows(IDC_OPEN_LIST), ElementsAre(QStringLiteral("  24/ 1/ 5      -仕事")));
    EXPECT_THAT(Rows(IDC_DONE_LIST), ElementsAre(QStringLiteral("24/ 6/ 2 会議")));
    EXPECT_THAT(OpenMap(), ElementsAre(2));
    EXPECT_THAT(DoneMap(), ElementsAre(6));
    ClickRow(IDC_OPEN_LIST, 0);
    EXPECT_EQ(Enabled(), "IDC_FINISH IDC_EXCLUDE IDC_EDIT_ITEM IDC_RELEASE");
    EXPECT_FALSE(FileWasWritten());

    // Ticking another box rebuilds and drops the selection.
    Click(IDC_FILTER_CHECK1);
    EXPECT_EQ(Enabled(), "");
}

TEST_F(BoardCommandsTest, AnEmptiedFilterFieldKeepsItsWordInForce) {
    OpenFiledBoard();
    auto* edit = FindControl<QLineEdit>(view, IDC_FILTER_EDIT1);
    edit->setText(QStringLiteral("牛乳"));
    Click(IDC_FILTER_CHECK1);
    EXPECT_THAT(OpenMap(), ElementsAre(0));
    edit->clear();
    // The first click unticks the box and the second ticks it again, so the filter is applied
    // afresh while its field is empty.
    Click(IDC_FILTER_CHECK1);
    Click(IDC_FILTER_CHECK1);
    EXPECT_THAT(OpenMap(), ElementsAre(0));
    // Filters count from 0 here, while the control names count from 1.
    EXPECT_EQ(Access::FilterText(*view, 0), Sjis("牛乳"));
    // A new initial update shows it again; shutdown stores it.
    view->OnInitialUpdate();
    EXPECT_EQ(edit->text(), QStringLiteral("牛乳"));
    // Must come before the settings are read: destroying the board and its store is what brings
    // the word to the settings file. The edit and view pointers are no longer usable afterwards.
    CloseBoard();
    EXPECT_EQ(CSettingsStore(kOrganisation, kApplication).GetProfileString("filter", "f1"),
              QStringLiteral("牛乳"));
}

TEST_F(BoardCommandsTest, AnUntitledDocumentIsNeverWrittenButMarkedModified) {
    AddTable();
    OpenBoard();
    ClickRow(IDC_OPEN_LIST, 0);
    Click(IDC_FINISH);
    AnswerEditors(QStringLiteral("新しい"), true);
    Click(IDC_ADD);
    EXPECT_EQ(doc->m_count, 8);
    EXPECT_EQ(doc->m_state[0], TASK_DONE);
    EXPECT_TRUE(doc->IsModified());
    // Looks at files directly in the folder; the settings may lie in a subfolder, which
    // QDir::Files does not list.
    EXPECT_THAT(QDir(dir.path()).entryList(QDir::Files), ::testing::IsEmpty());
}

// The save comes before the rebuild in finish, after it in edit: the message shows over the old
// lists in the one case and over the new ones in the other.
TEST_F(BoardCommandsTest, AFailedSaveIsReportedTheTableChangedAndTheFileKept) {
    if (OnWindows())
        GTEST_SKIP() << "a folder's permission bits do not stop a save on Windows; failed saves "
                        "there are caused in document_save_failure_win_test";
    AddTable();
    // Saved while the folder can still be written; the bytes kept here are compared at the end to
    // show that the failed saves left the file whole.
    const QString path = SaveAs(QStringLiteral("tasks.qndlst"));
    const QByteArray onDisk = FileBytes(path);
    OpenBoard();
    QStringList rowsAtMessage;
    // Replaces the usual answer to message boxes in order to record what the open list shows at
    // the very moment each message appears.
    FrameworkHooks().messageBox = [&](const QString&, MessageIcon, MessageButtons) {
        rowsAtMessage << Rows(IDC_OPEN_LIST).join('|');
        return IDOK;
    };
    ASSERT_TRUE(MakeFolderUnwritable());
    {
        // Permission bits do not hold back root, so the commands run as an ordinary user for the
        // length of this block.
        ScopedUnprivilegedUser nobody;
        ClickRow(IDC_OPEN_LIST, 0);
        Click(IDC_FINISH);
        // Row 0 is now slot 2, since finishing slot 0 took it out of the open list; that is why
        // the new text is looked for in m_text[2].
        ClickRow(IDC_OPEN_LIST, 0);
        AnswerEditors(QStringLiteral("改"), true);
        Click(IDC_EDIT_ITEM);
    }
    // Write permission is given back so that the temporary folder can be removed when the test
    // ends.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // One message for each of the two failed saves.
    ASSERT_EQ(rowsAtMessage.size(), 2);
    EXPECT_TRUE(rowsAtMessage[0].contains(QStringLiteral("牛乳を買う")));
    EXPECT_TRUE(rowsAtMessage[1].contains(QStringLiteral("改")));
    EXPECT_EQ(doc->m_state[0], TASK_DONE);
    EXPECT_EQ(doc->m_text[2], Sjis("改"));
    // The changes exist in memory alone, so the document must still count as modified.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(FileBytes(path), onDisk);
}

}  // namespace
}  // namespace board_test
