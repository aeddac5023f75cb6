// The program's texts as the user sees them: the numbers, texts and separators of menu 128, and
// each home of texts read under the context its texts are marked with for translation.
#include "programtext.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QMainWindow>

#include "dialogs/textdlg.h"
#include "framework/menu.h"
#include "framework/stringtable.h"
#include "resource.h"
#include "support/context_translator.h"
#include "support/ui_helpers.h"

namespace {

// The whole menu is flattened into one list of strings and compared in a single step, so an item
// added, dropped, renumbered or moved fails the test. A title stands in square brackets, a
// separator is a lone "-", and a command is its number, a space and its text with the tab and the
// & kept.
TEST(ProgramMenu, Menu128HasItsNumbersAndTexts) {
    QMainWindow frame;
    CFrameMenu menu(frame, IDR_MAINFRAME);
    EXPECT_EQ(MenuItems(frame), QStringList({
                                    QStringLiteral("[ファイル(&F)]"),
                                    QStringLiteral("57600 新規作成\tCtrl+N(&N)"),
                                    QStringLiteral("57601 開く...\tCtrl+O(&O)"),
                                    QStringLiteral("57603 上書き保存\tCtrl+S(&S)"),
                                    QStringLiteral("57604 名前を付けて保存(&A)..."),
                                    "-",
                                    QStringLiteral("32780 同期の設定(&Y)..."),
                                    QStringLiteral("32781 今すぐ同期(&M)"),
                                    "-",
                                    QStringLiteral("57616 最近使ったファイル"),
                                    "-",
                                    QStringLiteral("57665 アプリケーションの終了(&X)"),
                                    QStringLiteral("[編集(&E)]"),
                                    QStringLiteral("57643 元に戻す\tCtrl+Z(&U)"),
                                    QStringLiteral("57644 やり直し\tCtrl+Y(&R)"),
                                    "-",
                                    QStringLiteral("57635 切り取り\tCtrl+X(&T)"),
                                    QStringLiteral("57634 コピー\tCtrl+C(&C)"),
                                    QStringLiteral("57637 貼り付け\tCtrl+V(&P)"),
                                    QStringLiteral("32777 TODO色"),
                                    QStringLiteral("32779 DID色"),
                                    "-",
                                    QStringLiteral("32782 リマインダー(&M)"),
                                    QStringLiteral("32783 リマインダーの時刻(&I)..."),
                                    QStringLiteral("32784 ログイン時に起動(&L)"),
                                    QStringLiteral("[ヘルプ(&H)]"),
                                    QStringLiteral("57664 バージョン情報 Quonda(&A)..."),
                                }));
}

// The translator puts the context of each lookup in front of the text, so a text looked up under
// another context than expected shows the wrong prefix and fails here.
TEST(ProgramTexts, AreReadUnderTheContextsTheyAreMarkedWith) {
    // Made before the menu and the dialog, so that it is already in place when they get their
    // texts.
    ScopedContextTranslator translator;
    QMainWindow frame;
    CFrameMenu menu(frame, IDR_MAINFRAME);
    // One title and one command stand for the menu. In "[[Menu]ファイル(&F)]" the outer brackets mark
    // a title and the inner ones are the context; for a command the prefix follows the number,
    // which is not part of the translated text.
    EXPECT_EQ(MenuItems(frame).mid(0, 2),
              QStringList({QStringLiteral("[[Menu]ファイル(&F)]"),
                           QStringLiteral("57600 [Menu]新規作成\tCtrl+N(&N)")}));
    CTextDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "[Dialog]Text Editor");
    EXPECT_EQ(FindControl<QCheckBox>(&dialog, IDC_SHOW_TIME)->text(),
              QStringLiteral("[Dialog]時刻を表示する"));
    EXPECT_EQ(ProgramText::Tr(ProgramText::kDateTimeRefused),
              QStringLiteral("[ProgramText]日付または時刻が正しくありません。"));
    // Only the start is compared, so the wording after "OLE " can change without breaking this
    // test.
    EXPECT_TRUE(LoadResourceString(IDP_OLE_INIT_FAILED).startsWith("[StringTable]OLE "));
}

}  // namespace
