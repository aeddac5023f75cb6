/*
 * Tests a frame's menu from its template to the commands it runs. Each test starts by registering
 * one table of menus and one of keys, then builds a CFrameMenu on a window and attaches handlers
 * that note their command number in a list. Commands are set off through the menu's actions,
 * through Execute and by simulated key presses, and the list is compared with what should have
 * run. The later tests put a text field in the window, since the edit keys belong to the field
 * there and to the commands elsewhere.
 */
#include "framework/menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "framework/frameworkids.h"
#include "framework/recentfilelist.h"
#include "framework/resourcetables.h"
#include "support/ui_helpers.h"
#include "support/platform.h"

namespace {

// Numbers both the menu and its accelerator table; the two are registered under the same value.
constexpr int kMenu = 1;
// Two commands of the program's own, after the framework's.
constexpr int kFirstOwnCommand = 32777;
constexpr int kSecondOwnCommand = 32779;

// The edit keys of a Windows program, two for each command but the panes'.
const AcceleratorTemplate kEditKeys[] = {
    {Qt::ControlModifier, Qt::Key_C, ID_EDIT_COPY},
    {Qt::ControlModifier, Qt::Key_Insert, ID_EDIT_COPY},
    {Qt::ControlModifier, Qt::Key_X, ID_EDIT_CUT},
    {Qt::ShiftModifier, Qt::Key_Delete, ID_EDIT_CUT},
    {Qt::ControlModifier, Qt::Key_V, ID_EDIT_PASTE},
    {Qt::ShiftModifier, Qt::Key_Insert, ID_EDIT_PASTE},
    {Qt::ControlModifier, Qt::Key_Z, ID_EDIT_UNDO},
    {Qt::AltModifier, Qt::Key_Backspace, ID_EDIT_UNDO},
    {Qt::ControlModifier, Qt::Key_Y, ID_EDIT_REDO},
    {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z, ID_EDIT_REDO},
    {Qt::NoModifier, Qt::Key_F6, ID_NEXT_PANE},
    {Qt::ShiftModifier, Qt::Key_F6, ID_PREV_PANE},
};

// A menu of the framework's standard commands and two of the program's, with the File keys and
// the edit keys.
void RegisterTestMenu() {
    // Static because ResourceTables takes the address of the vector, which has to stay good after
    // this function returns.
    static const std::vector<MenuTemplate> menus = {
        {kMenu,
         {
             {"&File",
              {
                  {ID_FILE_NEW, "&New\tCtrl+N"},
                  {ID_FILE_OPEN, "&Open...\tCtrl+O"},
                  {ID_FILE_SAVE, "&Save\tCtrl+S"},
                  {ID_FILE_SAVE_AS, "Save &As..."},
                  {0, nullptr},
                  {ID_FILE_MRU_FILE1, "Recent File"},
                  {0, nullptr},
                  {ID_APP_EXIT, "E&xit"},
              }},
             {"&Edit",
              {
                  {ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
                  {0, nullptr},
                  {ID_EDIT_CUT, "Cu&t\tCtrl+X"},
                  {ID_EDIT_COPY, "&Copy\tCtrl+C"},
                  {ID_EDIT_PASTE, "&Paste\tCtrl+V"},
                  {kFirstOwnCommand, "First"},
                  {kSecondOwnCommand, "Second"},
              }},
             {"&Help",
              {
                  {ID_APP_ABOUT, "&About..."},
              }},
         }},
    };
    std::vector<AcceleratorTemplate> keys = {
        {Qt::ControlModifier, Qt::Key_N, ID_FILE_NEW},
        {Qt::ControlModifier, Qt::Key_O, ID_FILE_OPEN},
        {Qt::ControlModifier, Qt::Key_S, ID_FILE_SAVE},
    };
    // Redo and the two pane commands are in no menu above, so they are reached by these keys
    // alone.
    keys.insert(keys.end(), std::begin(kEditKeys), std::end(kEditKeys));
    // Copies keys on the first call only. Later calls build keys again, but the registered table
    // stays as it was.
    static const std::vector<AcceleratorTableTemplate> accelerators = {{kMenu, keys}};
    ResourceTables tables;
    tables.menus = &menus;
    tables.accelerators = &accelerators;
    RegisterResources(tables);
}

class FrameMenu : public ::testing::Test {
protected:
    // Runs before each test, so the tables are in place before the test body constructs its
    // CFrameMenu.
    void SetUp() override { RegisterTestMenu(); }
};

// Expects one string for each entry in menu order: a title in brackets, a dash for a separator
// (the template's entry with id 0), otherwise the number and the text with its key.
TEST_F(FrameMenu, BuildsItsTemplateWithItsNumbersAndTexts) {
    QMainWindow frame;
    CFrameMenu menu(frame, kMenu);
    EXPECT_EQ(MenuItems(frame), QStringList({
                                    "[&File]",
                                    "57600 &New\tCtrl+N",
                                    "57601 &Open...\tCtrl+O",
                                    "57603 &Save\tCtrl+S",
                                    "57604 Save &As...",
                                    "-",
                                    "57616 Recent File",
                                    "-",
                                    "57665 E&xit",
                                    "[&Edit]",
                                    "57643 &Undo\tCtrl+Z",
                                    "-",
                                    "57635 Cu&t\tCtrl+X",
                                    "57634 &Copy\tCtrl+C",
                                    "57637 &Paste\tCtrl+V",
                                    "32777 First",
                                    "32779 Second",
                                    "[&Help]",
                                    "57664 &About...",
                                }));
}

TEST_F(FrameMenu, CommandsRunOnlyWhileTheyHaveAHandlerAndShowSo) {
    QMainWindow frame;
    CFrameMenu menu(frame, kMenu);
    QStringList ran;
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_APP_ABOUT, kFirstOwnCommand}) {
        // The id is captured by value, as each handler outlives its turn of the loop; ran is
        // shared by reference.
        menu.OnCommand(id, [&ran, id] { ran << QString::number(id); });
    }
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_APP_ABOUT, kFirstOwnCommand}) {
        EXPECT_TRUE(menu.GetAction(id)->isEnabled()) << id;
    }
    // These have no handler, so their items must be disabled although the template lists them.
    for (int id : {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, kSecondOwnCommand,
                   ID_FILE_SAVE_AS, ID_APP_EXIT}) {
        EXPECT_FALSE(menu.GetAction(id)->isEnabled()) << id;
    }

    menu.GetAction(ID_APP_ABOUT)->trigger();
    // Copy has no handler, so this must leave nothing in ran.
    menu.GetAction(ID_EDIT_COPY)->trigger();
    EXPECT_FALSE(menu.Execute(ID_EDIT_PASTE));
    // A null handler takes the command away again: its item goes grey and Execute returns false.
    menu.OnCommand(ID_FILE_NEW, nullptr);
    EXPECT_FALSE(menu.GetAction(ID_FILE_NEW)->isEnabled());
    EXPECT_FALSE(menu.Execute(ID_FILE_NEW));
    EXPECT_TRUE(menu.Execute(kFirstOwnCommand));
    // Of the five attempts only two ran: About through its action and the first own command
    // through Execute.
    EXPECT_EQ(ran, QStringList({"57664", "32777"}));
}

TEST_F(FrameMenu, RecentFilesTakeThePlaceOfTheirItemWhichIsDisabledWhileTheListIsEmpty) {
    if (OnWindows()) GTEST_SKIP() << "Unix path forms: on Windows /d/a.qndlst is Z:/d/a.qndlst; shown in Windows form by the desktop side";
    QMainWindow frame;
    CFrameMenu menu(frame, kMenu);
    QList<int> opened;
    // Four handlers for the four places of the list, each noting its own index, so that opened
    // tells which entry was chosen.
    for (int i = 0; i < 4; ++i) {
        menu.OnCommand(ID_FILE_MRU_FILE1 + i, [&opened, i] { opened << i; });
    }
    CRecentFileList recent(QStringLiteral("Recent File List"), QStringLiteral("File%1"), 4, 30);
    menu.SetRecentFileList(&recent);
    QAction* first = menu.GetAction(ID_FILE_MRU_FILE1);
    // With an empty list the template's text stays as a placeholder, and it cannot be run even
    // though its command has a handler.
    EXPECT_EQ(first->text(), "Recent File");
    EXPECT_FALSE(first->isEnabled());
    EXPECT_FALSE(menu.Execute(ID_FILE_MRU_FILE1));

    recent.Add("/d/a.qndlst");
    recent.Add("/d/b & c.qndlst");
    recent.Add("/d/very/long/folder/names/to/shorten/c.qndlst");
    // The menu reads the list as it opens.
    emit frame.menuBar()->actions()[0]->menu()->aboutToShow();
    const QStringList items = MenuItems(frame);
    // Index 5 is the separator after Save As. The newest file comes first. Its path of 45
    // characters is cut to 30, the last number given to the list, and the & in a name is doubled
    // because Qt would take a single one for a mnemonic.
    EXPECT_EQ(items.mid(5, 5),
              QStringList({"-", "57616 &1 /d/…/names/to/shorten/c.qndlst",
                           "57617 &2 /d/b && c.qndlst", "57618 &3 /d/a.qndlst", "-"}));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(menu.GetAction(ID_FILE_MRU_FILE1 + i)->isEnabled());
    menu.GetAction(ID_FILE_MRU_FILE1 + 1)->trigger();
    // The fourth command has a handler, but the list holds three files, so it does not run.
    EXPECT_FALSE(menu.Execute(ID_FILE_MRU_FILE1 + 3));
    EXPECT_EQ(opened, QList<int>({1}));

    // Index 0 each time, since the entries behind a removed one move up; after three calls the
    // list is empty.
    recent.Remove(0);
    recent.Remove(0);
    recent.Remove(0);
    menu.UpdateCommandUI();
    // The three file items have shrunk back to the single placeholder between its separators.
    EXPECT_EQ(MenuItems(frame).mid(5, 3), QStringList({"-", "57616 Recent File", "-"}));
    EXPECT_FALSE(menu.GetAction(ID_FILE_MRU_FILE1)->isEnabled());
}

// A main window whose only control is a line edit holding a selected text.
struct EditWindow {
    explicit EditWindow(bool withMenu) {
        edit = new QLineEdit(QStringLiteral("secret"), &frame);
        frame.setCentralWidget(edit);
        // Without a menu the pointer stays null, so only a window made with withMenu true may be
        // used through it.
        if (withMenu) menu = new CFrameMenu(frame, kMenu);
        frame.show();
        frame.activateWindow();
        edit->setFocus();
        // Copy and cut act on the selection, and typed or pasted text replaces it.
        edit->selectAll();
    }
    // Parent of the edit, which it deletes as it is destroyed.
    QMainWindow frame;
    QLineEdit* edit;
    CFrameMenu* menu = nullptr;
};

TEST_F(FrameMenu, EditKeysEditATextFieldAndRunTheirCommandsElsewhere) {
    EditWindow window(true);
    QStringList ran;
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_EDIT_UNDO, ID_EDIT_REDO, ID_EDIT_CUT,
                   ID_EDIT_COPY, ID_EDIT_PASTE, ID_NEXT_PANE, ID_PREV_PANE}) {
        // Every edit command gets a handler, so a key that wrongly passed the field by would show
        // up in ran.
        window.menu->OnCommand(id, [&ran, id] { ran << QString::number(id); });
    }
    // In the field, "secret" selected and "pasted" on the clipboard; an undo after typing "a"
    // over the selection, a redo after that undo.
    struct Case {
        const char* name;
        AcceleratorTemplate key;
        const char* before;  // typed first, then, for a redo, undone
        bool undoFirst;
        const char* text;
        const char* clipboard;
    };
    // The keys are picked by their index in kEditKeys, so a row inserted there shifts the ones
    // used here.
    const Case cases[] = {
        {"copy", kEditKeys[0], "", false, "secret", "secret"},
        {"copy, Ctrl+Insert", kEditKeys[1], "", false, "secret", "secret"},
        {"cut", kEditKeys[2], "", false, "", "secret"},
        {"cut, Shift+Delete", kEditKeys[3], "", false, "", "secret"},
        {"paste", kEditKeys[4], "", false, "pasted", "pasted"},
        {"paste, Shift+Insert", kEditKeys[5], "", false, "pasted", "pasted"},
        {"undo", kEditKeys[6], "a", false, "secret", "pasted"},
        {"undo, Alt+Backspace", kEditKeys[7], "a", false, "secret", "pasted"},
        {"redo", kEditKeys[8], "a", true, "a", "pasted"},
        {"redo, Ctrl+Shift+Z", kEditKeys[9], "a", true, "a", "pasted"},
        // No field has panes: the frame's command.
        {"next pane", kEditKeys[10], "", false, "secret", "pasted"},
    };
    for (const Case& c : cases) {
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        // Setting the text also clears the field's undo history, so no case can undo into the one
        // before it.
        window.edit->setText(QStringLiteral("secret"));
        window.edit->selectAll();
        QTest::keyClicks(window.edit, QString::fromUtf8(c.before));
        // A redo needs something undone: typing "a" replaces "secret", the undo brings "secret"
        // back, and the key must then give "a".
        if (c.undoFirst) window.edit->undo();
        QTest::keyClick(window.edit, c.key.key, c.key.modifiers);
        EXPECT_EQ(window.edit->text(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(c.clipboard)) << c.name;
    }
    // The ten edit keys were used up by the field; only F6 reached a command.
    EXPECT_EQ(ran, QStringList({QString::number(ID_NEXT_PANE)}));

    // Outside a text field the keys run their commands.
    ran.clear();
    // The same keys, now sent to the frame itself, Shift+F6 included.
    for (const AcceleratorTemplate& key : kEditKeys) {
        QTest::keyClick(&window.frame, key.key, key.modifiers);
    }
    // The field has no use of its own for Ctrl+N and Ctrl+O, so they run the frame's commands even
    // from inside it.
    QTest::keyClick(window.edit, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(window.edit, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&window.frame, Qt::Key_S, Qt::ControlModifier);
    // Exactly these modifiers: Ctrl+Shift+N is another key.
    QTest::keyClick(window.edit, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    // Twelve edit keys in table order, then New, Open and Save. The press of Ctrl+Shift+N must add
    // nothing.
    QStringList expected;
    for (const AcceleratorTemplate& key : kEditKeys) expected << QString::number(key.command);
    expected << "57600"
             << "57601"
             << "57603";
    EXPECT_EQ(ran, expected);

    // Typing goes on as before.
    window.edit->clear();
    QTest::keyClicks(window.edit, QStringLiteral("ok"));
    EXPECT_EQ(window.edit->text(), QStringLiteral("ok"));
}

TEST_F(FrameMenu, AnUpdateHandlerDisablesACommandAndNamesIt) {
    EditWindow window(true);
    int undone = 0;
    bool canUndo = false;
    window.menu->OnCommand(ID_EDIT_UNDO, [&undone] { ++undone; });
    // canUndo is captured by reference, so changing it below changes what the next update finds.
    window.menu->OnUpdateCommand(ID_EDIT_UNDO, [&canUndo](CCmdUI& ui) {
        ui.enabled = canUndo;
        if (canUndo) ui.text = QStringLiteral("&Undo Finish\tCtrl+Z");
    });
    QAction* item = window.menu->GetAction(ID_EDIT_UNDO);
    // Disabled although it has a handler, and without a call of UpdateCommandUI since the update
    // handler was set.
    EXPECT_FALSE(item->isEnabled());
    EXPECT_EQ(item->text(), QStringLiteral("&Undo\tCtrl+Z"));
    QTest::keyClick(&window.frame, Qt::Key_Z, Qt::ControlModifier);
    // A disabled command is refused both by key and by Execute, so undone stays 0.
    EXPECT_FALSE(window.menu->Execute(ID_EDIT_UNDO));
    EXPECT_EQ(undone, 0);

    canUndo = true;
    window.menu->UpdateCommandUI();
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->text(), QStringLiteral("&Undo Finish\tCtrl+Z"));
    QTest::keyClick(&window.frame, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone, 1);

    canUndo = false;
    window.menu->UpdateCommandUI();
    // The handler sets no text this time, so the template's text returns instead of the last one
    // set.
    EXPECT_EQ(item->text(), QStringLiteral("&Undo\tCtrl+Z"));
}

TEST_F(FrameMenu, KeysOfOtherWindowsAreLeftAlone) {
    EditWindow window(true);
    QWidget other;
    // A child of a separate top-level window, which the frame's menu has no part in.
    auto* field = new QLineEdit(QStringLiteral("other"), &other);
    other.show();
    field->selectAll();
    // A known other text, so that finding "other" afterwards proves that this key press copied it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("other"));
}

}  // namespace
