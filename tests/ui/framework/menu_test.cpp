/*
 * Exercises the menu bar that CFrameMenu builds on a QMainWindow: its texts, its commands, its
 * recent files and its keys. A command is reached through its QAction, through Execute or by a key
 * press, and the handlers the tests register with OnCommand write their id or index to a list, so
 * the list proves both which handlers ran and in what order. MenuItems turns the bar into strings
 * for whole comparisons. The key tests send key clicks to an EditWindow and use the clipboard and
 * the field's text to see whether a key got through.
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

#include "framework/recentfilelist.h"
#include "resource.h"

namespace {

// Every item of the menu bar the user sees: "<number> <text>" or "-" for a separator, popup by
// popup.
QStringList MenuItems(QMainWindow& frame) {
    QStringList items;
    for (QAction* popupAction : frame.menuBar()->actions()) {
        items << QStringLiteral("[%1]").arg(popupAction->text());
        for (QAction* item : popupAction->menu()->actions()) {
            // Hidden items are left out but disabled ones stay, so a list from here says nothing
            // about whether a command can run.
            if (!item->isVisible()) continue;
            // The number comes from the action's object name, so the comparisons also pin that
            // name to the command id, such as 57600 for the first file item.
            items << (item->isSeparator() ? QStringLiteral("-")
                                          : item->objectName() + QLatin1Char(' ') + item->text());
        }
    }
    return items;
}

TEST(FrameMenu, BuildsMenu128WithItsNumbersAndTexts) {
    QMainWindow frame;
    CFrameMenu menu(frame, IDR_MAINFRAME);
    // No handler and no recent file list is set here, so 57616 shows its placeholder text. Lists
    // are compared whole: a missing, extra or moved item fails.
    EXPECT_EQ(MenuItems(frame), QStringList({
                                    QStringLiteral("[ファイル(&F)]"),
                                    QStringLiteral("57600 新規作成\tCtrl+N(&N)"),
                                    QStringLiteral("57601 開く...\tCtrl+O(&O)"),
                                    QStringLiteral("57603 上書き保存\tCtrl+S(&S)"),
                                    QStringLiteral("57604 名前を付けて保存(&A)..."),
                                    "-",
                                    QStringLiteral("57616 最近使ったファイル"),
                                    "-",
                                    QStringLiteral("57665 アプリケーションの終了(&X)"),
                                    QStringLiteral("[編集(&E)]"),
                                    QStringLiteral("57643 元に戻す\tCtrl+Z(&U)"),
                                    "-",
                                    QStringLiteral("57635 切り取り\tCtrl+X(&T)"),
                                    QStringLiteral("57634 コピー\tCtrl+C(&C)"),
                                    QStringLiteral("57637 貼り付け\tCtrl+V(&P)"),
                                    QStringLiteral("32777 TODO色"),
                                    QStringLiteral("32779 DID色"),
                                    QStringLiteral("[ヘルプ(&H)]"),
                                    QStringLiteral("57664 バージョン情報 Quonda(&A)..."),
                                }));
}

TEST(FrameMenu, CommandsRunOnlyWhileTheyHaveAHandlerAndShowSo) {
    QMainWindow frame;
    CFrameMenu menu(frame, IDR_MAINFRAME);
    QStringList ran;
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_APP_ABOUT, ID_OPEN_COLOR}) {
        menu.OnCommand(id, [&ran, id] { ran << QString::number(id); });
    }
    // Registering a handler enables the action at once; nothing calls UpdateCommandUI in between.
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_APP_ABOUT, ID_OPEN_COLOR}) {
        EXPECT_TRUE(menu.GetAction(id)->isEnabled()) << id;
    }
    for (int id : {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_DONE_COLOR,
                   ID_FILE_SAVE_AS, ID_APP_EXIT}) {
        EXPECT_FALSE(menu.GetAction(id)->isEnabled()) << id;
    }

    // QAction::trigger does nothing on a disabled action, so of these two only the first reaches a
    // handler.
    menu.GetAction(ID_APP_ABOUT)->trigger();
    menu.GetAction(ID_EDIT_COPY)->trigger();
    EXPECT_FALSE(menu.Execute(ID_EDIT_PASTE));
    // A null handler takes the command away again: the action is disabled and Execute returns
    // false.
    menu.OnCommand(ID_FILE_NEW, nullptr);
    EXPECT_FALSE(menu.GetAction(ID_FILE_NEW)->isEnabled());
    EXPECT_FALSE(menu.Execute(ID_FILE_NEW));
    EXPECT_TRUE(menu.Execute(ID_OPEN_COLOR));
    // 57664 comes from the triggered action and 32777 from Execute; the refused calls left no
    // entry.
    EXPECT_EQ(ran, QStringList({"57664", "32777"}));
}

TEST(FrameMenu, RecentFilesTakeThePlaceOfTheirItemWhichIsDisabledWhileTheListIsEmpty) {
    QMainWindow frame;
    CFrameMenu menu(frame, IDR_MAINFRAME);
    QList<int> opened;
    // The four recent file commands have consecutive ids, and each handler records its offset from
    // the first.
    for (int i = 0; i < 4; ++i) {
        menu.OnCommand(ID_FILE_MRU_FILE1 + i, [&opened, i] { opened << i; });
    }
    CRecentFileList recent(QStringLiteral("Recent File List"), QStringLiteral("File%1"), 4, 30);
    menu.SetRecentFileList(&recent);
    QAction* first = menu.GetAction(ID_FILE_MRU_FILE1);
    EXPECT_EQ(first->text(), QStringLiteral("最近使ったファイル"));
    EXPECT_FALSE(first->isEnabled());
    // The handler is registered, yet the command is refused, because the list has no entry for it.
    EXPECT_FALSE(menu.Execute(ID_FILE_MRU_FILE1));

    // Entries are shown newest first, so the last path added becomes &1 and the first becomes &3.
    recent.Add("/d/a.qndlst");
    recent.Add("/d/b & c.qndlst");
    recent.Add("/d/very/long/folder/names/to/shorten/c.qndlst");
    // The menu reads the list as it opens.
    emit frame.menuBar()->actions()[0]->menu()->aboutToShow();
    const QStringList items = MenuItems(frame);
    // Index 0 is the popup's title and 1 to 4 are the file commands, so 5 is the separator before
    // the recent files. The 45-character path is cut to 30, the last number given to the list, and
    // the & in a file name is doubled so that it isn't taken for a mnemonic.
    EXPECT_EQ(items.mid(5, 5),
              QStringList({"-", "57616 &1 /d/…/names/to/shorten/c.qndlst",
                           "57617 &2 /d/b && c.qndlst", "57618 &3 /d/a.qndlst", "-"}));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(menu.GetAction(ID_FILE_MRU_FILE1 + i)->isEnabled());
    menu.GetAction(ID_FILE_MRU_FILE1 + 1)->trigger();
    // The list holds three files, so the fourth command is refused although it has a handler; only
    // offset 1 was opened.
    EXPECT_FALSE(menu.Execute(ID_FILE_MRU_FILE1 + 3));
    EXPECT_EQ(opened, QList<int>({1}));

    // The remaining entries move up after each removal, so index 0 three times empties the list.
    recent.Remove(0);
    recent.Remove(0);
    recent.Remove(0);
    // Refreshes the items without opening the popup; the single placeholder item must come back
    // with its first text.
    menu.UpdateCommandUI();
    EXPECT_EQ(MenuItems(frame).mid(5, 3),
              QStringList({"-", QStringLiteral("57616 最近使ったファイル"), "-"}));
    EXPECT_FALSE(menu.GetAction(ID_FILE_MRU_FILE1)->isEnabled());
}

// A main window whose only control is a line edit holding a selected text.
struct EditWindow {
    explicit EditWindow(bool withMenu) {
        edit = new QLineEdit(QStringLiteral("secret"), &frame);
        frame.setCentralWidget(edit);
        if (withMenu) menu = new CFrameMenu(frame, IDR_MAINFRAME);
        frame.show();
        frame.activateWindow();
        // The field needs the focus and a selection, or a copy key would have nothing to copy and
        // the checks would prove little.
        edit->setFocus();
        edit->selectAll();
    }
    QMainWindow frame;
    // The frame owns the field as its Qt parent and deletes it.
    QLineEdit* edit;
    // Stays null when the window is made without a menu.
    CFrameMenu* menu = nullptr;
};

TEST(FrameMenu, EditKeysDoNothingAnywhereInTheWindowAndFileKeysReachTheirHandlers) {
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Key swallowed[] = {
        {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ControlModifier},
        {Qt::Key_X, Qt::ControlModifier}, {Qt::Key_Delete, Qt::ShiftModifier},
        {Qt::Key_V, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ShiftModifier},
        {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_Backspace, Qt::AltModifier},
        {Qt::Key_F6, Qt::NoModifier},     {Qt::Key_F6, Qt::ShiftModifier},
    };

    // Without the menu the field copies; the check below would see it.
    {
        EditWindow plain(false);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(plain.edit, Qt::Key_C, Qt::ControlModifier);
        ASSERT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("secret"));
    }

    EditWindow window(true);
    QStringList ran;
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE}) {
        window.menu->OnCommand(id, [&ran, id] { ran << QString::number(id); });
    }
    for (const Key& key : swallowed) {
        // The clipboard and the field start each round with different texts, so a copy or cut that
        // got through would put "secret" on the clipboard, and a paste would put "pasted" in the
        // field.
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        window.edit->setText(QStringLiteral("secret"));
        window.edit->selectAll();
        QTest::keyClick(window.edit, key.key, key.modifiers);
        // A key sent to the window itself, with no control in between.
        QTest::keyClick(&window.frame, key.key, key.modifiers);
        EXPECT_EQ(window.edit->text(), QStringLiteral("secret")) << key.key;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("pasted")) << key.key;
    }
    QTest::keyClick(window.edit, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(window.edit, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&window.frame, Qt::Key_S, Qt::ControlModifier);
    // Exactly these modifiers: Ctrl+Shift+N is another key.
    QTest::keyClick(window.edit, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    // One 57600 only: the press with Shift added did not run the handler a second time.
    EXPECT_EQ(ran, QStringList({"57600", "57601", "57603"}));

    // Typing goes on as before.
    window.edit->clear();
    QTest::keyClicks(window.edit, QStringLiteral("ok"));
    EXPECT_EQ(window.edit->text(), QStringLiteral("ok"));
}

// The window with the menu is alive throughout, but the field belongs to a separate top-level
// widget, so Ctrl+C must still copy its selection.
TEST(FrameMenu, KeysOfOtherWindowsAreLeftAlone) {
    EditWindow window(true);
    QWidget other;
    auto* field = new QLineEdit(QStringLiteral("other"), &other);
    other.show();
    field->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("other"));
}

}  // namespace
