// The board driven from the keyboard: Enter or a double click on a row runs the command a user
// looks for, each command has a key, and the focus comes back to the list a command acted on so
// that its key can be pressed again. (The tab order is with the form's controls.)
#include <gmock/gmock.h>

#include <QSignalSpy>
#include <QTest>

#include "quondaview_fixture.h"

namespace board_test {
namespace {

using ::testing::ElementsAre;

class BoardKeyboardTest : public BoardTest {
protected:
    // Three open tasks and two finished ones, in a file; the window active, so that its keys
    // reach it.
    void OpenActiveBoard() {
        for (const char* text : {"一", "二", "三"}) {
            AddTask(*doc, {Sjis(text), TASK_OPEN, 0, 0, k20240105_0907, 0});
        }
        for (const char* text : {"済一", "済二"}) {
            AddTask(*doc, {Sjis(text), TASK_DONE, 0, 0, k20240105_0907, k20240601_0000});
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

}  // namespace
}  // namespace board_test
