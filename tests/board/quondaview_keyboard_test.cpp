// The board driven from the keyboard: Enter or a double click on a row runs the command a user
// looks for, each command has a key, and the focus comes back to the list a command acted on so
// that its key can be pressed again. (The tab order is with the form's controls.)
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include "board/boardhistory.h"
#include "framework/listbox.h"
#include "programtext.h"
#include "quondaview_fixture.h"

namespace board_test {
namespace {

using ::testing::ElementsAre;

class BoardKeyboardTest : public BoardTest {
protected:
    // Three open tasks (then those of more) and two finished ones, in a file; the window
    // active, so that its keys reach it.
    void OpenActiveBoard(const std::vector<CString>& more = {}) {
        for (const char* text : {"一", "二", "三"}) {
            AddTask(*doc, TaskOf(Sjis(text), TASK_OPEN, 0, 0, k20240105_0907, 0));
        }
        for (const CString& text : more) {
            AddTask(*doc, TaskOf(text, TASK_OPEN, 0, 0, k20240105_0907, 0));
        }
        for (const char* text : {"済一", "済二"}) {
            AddTask(*doc, TaskOf(Sjis(text), TASK_DONE, 0, 0, k20240105_0907, k20240601_0000));
        }
        SaveAs(QStringLiteral("tasks.qndlst"));
        OpenBoard();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
    // Editors opened, each cancelled.
    void CountEditors() {
        hooks.OnModal([this](CDialog&) {
            ++editors;
            return IDCANCEL;
        });
    }
    // The texts of the open tasks in slot order.
    std::vector<CString> OpenTexts() const {
        std::vector<CString> texts;
        for (int s = 0; s < doc->m_count; ++s) {
            if (doc->m_state[s] == TASK_OPEN) texts.push_back(doc->m_text[s]);
        }
        return texts;
    }
    void DoubleClickRow(int listId, int row) {
        CModelListBox* list = List(listId);
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    QWidget* Control(int id) const { return view->GetDlgItem(id); }
    // The text of the row the keyboard's Down has just selected, or "" without a selection.
    QString Selected(int listId) const {
        const int row = List(listId)->GetCurSel();
        return row >= 0 ? Rows(listId).at(row) : QString();
    }

    int editors = 0;
};

TEST_F(BoardKeyboardTest, EnterOrDoubleClickEditsATodoRowAndRestoresADidRow) {
    OpenActiveBoard();
    CountEditors();
    ClickRow(IDC_OPEN_LIST, 1);
    QTest::keyClick(List(IDC_OPEN_LIST), Qt::Key_Return);
    EXPECT_EQ(editors, 1);
    DoubleClickRow(IDC_OPEN_LIST, 2);
    EXPECT_EQ(editors, 2);
    // Below the rows nothing is chosen.
    QTest::mouseDClick(List(IDC_OPEN_LIST)->viewport(), Qt::LeftButton, Qt::NoModifier,
                       QPoint(5, List(IDC_OPEN_LIST)->viewport()->height() - 2));
    EXPECT_EQ(editors, 2);

    ClickRow(IDC_DONE_LIST, 0);
    QTest::keyClick(List(IDC_DONE_LIST), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(Rows(IDC_DONE_LIST).size(), 1);
    DoubleClickRow(IDC_DONE_LIST, 0);
    EXPECT_EQ(Rows(IDC_DONE_LIST).size(), 0);
    EXPECT_EQ(Rows(IDC_OPEN_LIST).size(), 5);
    EXPECT_TRUE(FileHoldsTheTable());
    EXPECT_EQ(editors, 2);
}

// Each command, run by a click on its button (which takes the focus, as a mouse click does),
// leaves the focus in the list it acted on, never on a button it disabled.
TEST_F(BoardKeyboardTest, AfterACommandTheFocusIsInTheListItActedOn) {
    OpenActiveBoard();
    CountEditors();
    struct Case {
        int list;  // whose row is selected first
        int button;
        int focus;
    };
    const Case cases[] = {
        {IDC_OPEN_LIST, IDC_UP, IDC_OPEN_LIST},        {IDC_OPEN_LIST, IDC_DOWN, IDC_OPEN_LIST},
        {IDC_OPEN_LIST, IDC_EDIT_ITEM, IDC_OPEN_LIST}, {IDC_OPEN_LIST, IDC_RELEASE, IDC_OPEN_LIST},
        {IDC_OPEN_LIST, IDC_FINISH, IDC_OPEN_LIST},    {IDC_DONE_LIST, IDC_RESTORE, IDC_DONE_LIST},
        {IDC_DONE_LIST, IDC_EXCLUDE, IDC_DONE_LIST},   {IDC_OPEN_LIST, IDC_ADD, IDC_OPEN_LIST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ClickRow(c.list, 1);
        Control(c.button)->setFocus(Qt::MouseFocusReason);
        Click(c.button);
        EXPECT_EQ(QApplication::focusWidget(), Control(c.focus));
    }
}

TEST_F(BoardKeyboardTest, UpTwiceByItsKeyMovesTheTaskTwoRows) {
    OpenActiveBoard();
    ClickRow(IDC_OPEN_LIST, 2);
    Click(IDC_UP);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(OpenTexts(), (std::vector<CString>{Sjis("三"), Sjis("一"), Sjis("二")}));
    EXPECT_TRUE(FileHoldsTheTable());
    // And down twice with the other key.
    ClickRow(IDC_OPEN_LIST, 0);
    Click(IDC_DOWN);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(OpenTexts(), (std::vector<CString>{Sjis("一"), Sjis("二"), Sjis("三")}));
}

// Every board command has a key that the menu does not use, shown in its button's tooltip; a
// key whose button is disabled does nothing.
TEST_F(BoardKeyboardTest, EachKeyRunsItsButtonsCommand) {
    OpenActiveBoard();
    CountEditors();
    struct Case {
        int button;
        int list;  // the list whose row is selected first, or 0
        int row;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* shown;
    };
    const Case cases[] = {
        {IDC_ADD, 0, 0, Qt::Key_Insert, Qt::NoModifier, "Ins"},
        {IDC_EDIT_ITEM, IDC_OPEN_LIST, 0, Qt::Key_F2, Qt::NoModifier, "F2"},
        {IDC_UP, IDC_OPEN_LIST, 1, Qt::Key_Up, Qt::ControlModifier, "Ctrl+Up"},
        {IDC_DOWN, IDC_OPEN_LIST, 0, Qt::Key_Down, Qt::ControlModifier, "Ctrl+Down"},
        {IDC_RELEASE, IDC_OPEN_LIST, 0, Qt::Key_Escape, Qt::NoModifier, "Esc"},
        {IDC_FINISH, IDC_OPEN_LIST, 0, Qt::Key_Return, Qt::ControlModifier, "Ctrl+Return"},
        {IDC_RESTORE, IDC_DONE_LIST, 0, Qt::Key_Backspace, Qt::ControlModifier, "Ctrl+Backspace"},
        {IDC_EXCLUDE, IDC_DONE_LIST, 0, Qt::Key_Delete, Qt::NoModifier, "Del"},
        {IDC_EXCLUDED_LIST_BUTTON, 0, 0, Qt::Key_E, Qt::ControlModifier, "Ctrl+E"},
    };
    for (const Case& c : cases) {
        auto* button = FindControl<QAbstractButton>(view, c.button);
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_EQ(button->toolTip(), QStringLiteral("%1 (%2)").arg(button->text(), c.shown));
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        if (c.list != 0) {
            // Without a selection the button is disabled and its key does nothing.
            view->RefreshLists();
            QTest::keyClick(List(c.list), c.key, c.modifiers);
            EXPECT_EQ(clicked.count(), button->isEnabled() ? 1 : 0);
            clicked.clear();
            ClickRow(c.list, c.row);
        }
        QTest::keyClick(c.list != 0 ? List(c.list) : List(IDC_OPEN_LIST), c.key, c.modifiers);
        EXPECT_EQ(clicked.count(), 1);
    }
    EXPECT_TRUE(FileHoldsTheTable());
}

// After a command the selection is gone and the selection buttons are off, as before, but the
// keyboard stays on the task after the one acted on: Down or Space selects that one.
TEST_F(BoardKeyboardTest, AfterACommandDownOrSpaceGoesOnFromTheTaskAfterTheOneActedOn) {
    struct Case {
        const char* name;
        int list;
        int row;
        int button;
        int editorAnswer;  // for 訂正
        Qt::Key key;
        const char* selected;  // the text of the row the key selects
    };
    const Case cases[] = {
        {"終了 on the first row, Down", IDC_OPEN_LIST, 0, IDC_FINISH, 0, Qt::Key_Down, "二"},
        {"終了 on the middle row, Space", IDC_OPEN_LIST, 1, IDC_FINISH, 0, Qt::Key_Space, "三"},
        {"終了 on the last row, Down", IDC_OPEN_LIST, 2, IDC_FINISH, 0, Qt::Key_Down, "二"},
        {"訂正 cancelled, Down", IDC_OPEN_LIST, 0, IDC_EDIT_ITEM, IDCANCEL, Qt::Key_Down, "二"},
        {"訂正 confirmed, Space", IDC_OPEN_LIST, 1, IDC_EDIT_ITEM, IDOK, Qt::Key_Space, "三"},
        {"戻す on the first row, Down", IDC_DONE_LIST, 0, IDC_RESTORE, 0, Qt::Key_Down, "済二"},
        {"排除 of a finished task, Down", IDC_DONE_LIST, 0, IDC_EXCLUDE, 0, Qt::Key_Down, "済二"},
        {"排除 of an open task, Down", IDC_OPEN_LIST, 0, IDC_EXCLUDE, 0, Qt::Key_Down, "二"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc = std::make_unique<CQuondaDoc>();
        OpenActiveBoard();
        hooks.OnModal([&c](CDialog&) { return c.editorAnswer; });
        ClickRow(c.list, c.row);
        Control(c.button)->setFocus(Qt::MouseFocusReason);
        Click(c.button);
        EXPECT_EQ(List(IDC_OPEN_LIST)->GetCurSel(), -1);
        EXPECT_EQ(List(IDC_DONE_LIST)->GetCurSel(), -1);
        EXPECT_EQ(Enabled(), "");
        QTest::keyClick(QApplication::focusWidget(), c.key);
        EXPECT_TRUE(Selected(c.list).endsWith(QString::fromUtf8(c.selected)))
            << Selected(c.list).toStdString();
        EXPECT_NE(Enabled(), "");
        CloseBoard();
    }
}

TEST_F(BoardKeyboardTest, DownAndCtrlReturnFinishThreeTasksInARow) {
    OpenActiveBoard();
    List(IDC_OPEN_LIST)->setFocus();
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    }
    EXPECT_EQ(Rows(IDC_OPEN_LIST), QStringList());
    EXPECT_EQ(OpenTexts(), std::vector<CString>());
    EXPECT_TRUE(FileHoldsTheTable());
}

// Each list says what its Enter does; a row cut at the list's edge shows whole as its tooltip.
TEST_F(BoardKeyboardTest, ATooltipSaysWhatEnterDoesAndShowsALongTextWhole) {
    // Rows are as wide as the widest: the long row is cut by the list's edge, not its own.
    const QString longText = QString::fromUtf8("長い").repeated(200);
    OpenActiveBoard({AnsiFromQString(longText)});
    EXPECT_EQ(List(IDC_OPEN_LIST)->toolTip(), ProgramText::Tr(ProgramText::kOpenListTip));
    EXPECT_EQ(List(IDC_DONE_LIST)->toolTip(), ProgramText::Tr(ProgramText::kDoneListTip));
    EXPECT_TRUE(List(IDC_OPEN_LIST)->toolTip().contains(QStringLiteral("訂正")));
    EXPECT_TRUE(List(IDC_DONE_LIST)->toolTip().contains(QStringLiteral("戻す")));

    const auto tipOver = [this](int row) {
        CModelListBox* list = List(IDC_OPEN_LIST);
        // Where the pointer can be: over the part of the row that shows.
        const QPoint at(list->viewport()->width() / 2,
                        list->visualRect(list->model()->index(row, 0)).center().y());
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipOver(3), Rows(IDC_OPEN_LIST).at(3));
    EXPECT_TRUE(tipOver(3).endsWith(longText));
    EXPECT_EQ(tipOver(0), ProgramText::Tr(ProgramText::kOpenListTip));
    QToolTip::hideText();
}

// Closing 排除リスト without bringing a task back leaves the board as it was: the lists not
// rebuilt, the selection and the keyboard's focus where they were.
TEST_F(BoardKeyboardTest, ClosingTheExcludedListLeavesTheBoardAsItWas) {
    OpenActiveBoard();
    ClickRow(IDC_OPEN_LIST, 1);
    List(IDC_OPEN_LIST)->setFocus();
    QSignalSpy rebuilt(view, &CQuondaView::ListsRebuilt);
    AnswerNextModal([](QWidget* dialog) { PressKey(dialog->focusWidget(), Qt::Key_Escape); });
    QTest::keyClick(List(IDC_OPEN_LIST), Qt::Key_E, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(rebuilt.count(), 0);
    EXPECT_EQ(List(IDC_OPEN_LIST)->GetCurSel(), 1);
    EXPECT_EQ(Enabled(), "IDC_FINISH IDC_EXCLUDE IDC_EDIT_ITEM IDC_UP IDC_DOWN IDC_RELEASE");
    EXPECT_EQ(QApplication::focusWidget(), List(IDC_OPEN_LIST));
    // So the keys go on working.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(OpenTexts(), (std::vector<CString>{Sjis("一"), Sjis("三")}));
}

// 排除 or Delete takes an open task out of the lists as one step: 元に戻す brings it back, and
// until then 排除リスト lists it.
TEST_F(BoardKeyboardTest, DeleteTakesAnOpenTaskOutAsOneStepThatUndoTakesBack) {
    OpenActiveBoard();
    const QByteArray opening = FileBytes(doc->GetPathName());
    ClickRow(IDC_OPEN_LIST, 1);
    QTest::keyClick(List(IDC_OPEN_LIST), Qt::Key_Delete);
    EXPECT_EQ(doc->m_state[1], TASK_EXCLUDED);
    EXPECT_EQ(doc->m_doneTime[1].GetTime(), kNow);
    EXPECT_TRUE(FileHoldsTheTable());
    EXPECT_EQ(view->History().UndoCaption(), QStringLiteral("排除"));
    QStringList listed;
    AnswerNextModal([&listed](QWidget* dialog) {
        auto* list = FindControl<CListBox>(dialog, IDC_EXCLUDED_LIST);
        for (int i = 0; i < list->GetCount(); ++i) listed << list->item(i)->text();
        PressKey(list, Qt::Key_Escape);
    });
    Click(IDC_EXCLUDED_LIST_BUTTON);
    EXPECT_EQ(listed, QStringList({QStringLiteral("24/ 1/ 5       二")}));

    view->OnEditUndo();
    EXPECT_EQ(FileBytes(doc->GetPathName()), opening);
    EXPECT_EQ(OpenTexts(), (std::vector<CString>{Sjis("一"), Sjis("二"), Sjis("三")}));
}

// A reminder's click on a task that a ticked filter hides shows it, the filters unticked; a task
// that no list shows is not shown.
TEST_F(BoardKeyboardTest, ShowingATaskUnticksTheFiltersThatHideIt) {
    AddTask(*doc, TaskOf(Sjis("外"), TASK_EXCLUDED, 0, 0, k20240105_0907, 0));
    OpenActiveBoard();
    auto* check = FindControl<QCheckBox>(view, IDC_FILTER_CHECK1);
    FindControl<QLineEdit>(view, IDC_FILTER_EDIT1)->setText(QString::fromUtf8("三"));
    check->click();
    ASSERT_EQ(Rows(IDC_OPEN_LIST).size(), 1);
    // Slot 0 is the excluded task, slot 1 the first open one.
    EXPECT_TRUE(view->ShowTask(1));
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(List(IDC_OPEN_LIST)->GetCurSel(), 0);
    EXPECT_EQ(QApplication::focusWidget(), List(IDC_OPEN_LIST));
    EXPECT_EQ(Enabled(), "IDC_FINISH IDC_EXCLUDE IDC_EDIT_ITEM IDC_DOWN IDC_RELEASE");

    check->click();
    EXPECT_FALSE(view->ShowTask(0));
    EXPECT_TRUE(check->isChecked());
}

}  // namespace
}  // namespace board_test
