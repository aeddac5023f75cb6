// The program's menus and accelerator tables.
#include "framework/menu.h"
#include "programresources.h"
#include "resource.h"

// A popup is a caption with its items, and {0, nullptr} is an item without command or caption that
// marks a break between groups. In a caption, the part after the tab shows the shortcut and &
// marks the mnemonic, which must be unique only within its popup: M serves both File and Edit.
const std::vector<MenuTemplate>& ProgramMenus() {
    // The shortcut shown here binds no key by itself; ProgramAccelerators does. To change Ctrl+Z
    // or Ctrl+Y, change it here, there, and in ProgramText::kUndoItem or kRedoItem, which carry
    // the shortcut too.
    static const std::vector<MenuTemplate> menus = {
        {IDR_MAINFRAME,
         {
             {QT_TRANSLATE_NOOP("Menu", "ファイル(&F)"),
              {
                  {ID_FILE_NEW, QT_TRANSLATE_NOOP("Menu", "新規作成\tCtrl+N(&N)")},
                  {ID_FILE_OPEN, QT_TRANSLATE_NOOP("Menu", "開く...\tCtrl+O(&O)")},
                  {ID_FILE_SAVE, QT_TRANSLATE_NOOP("Menu", "上書き保存\tCtrl+S(&S)")},
                  {ID_FILE_SAVE_AS, QT_TRANSLATE_NOOP("Menu", "名前を付けて保存(&A)...")},
                  {0, nullptr},
                  {ID_SYNC_SETTINGS, QT_TRANSLATE_NOOP("Menu", "同期の設定(&Y)...")},
                  {ID_SYNC_NOW, QT_TRANSLATE_NOOP("Menu", "今すぐ同期(&M)")},
                  {0, nullptr},
                  {ID_FILE_MRU_FILE1, QT_TRANSLATE_NOOP("Menu", "最近使ったファイル")},
                  {0, nullptr},
                  {ID_APP_EXIT, QT_TRANSLATE_NOOP("Menu", "アプリケーションの終了(&X)")},
              }},
             {QT_TRANSLATE_NOOP("Menu", "編集(&E)"),
              {
                  {ID_EDIT_UNDO, QT_TRANSLATE_NOOP("Menu", "元に戻す\tCtrl+Z(&U)")},
                  {ID_EDIT_REDO, QT_TRANSLATE_NOOP("Menu", "やり直し\tCtrl+Y(&R)")},
                  {0, nullptr},
                  {ID_EDIT_CUT, QT_TRANSLATE_NOOP("Menu", "切り取り\tCtrl+X(&T)")},
                  {ID_EDIT_COPY, QT_TRANSLATE_NOOP("Menu", "コピー\tCtrl+C(&C)")},
                  {ID_EDIT_PASTE, QT_TRANSLATE_NOOP("Menu", "貼り付け\tCtrl+V(&P)")},
                  {ID_OPEN_COLOR, QT_TRANSLATE_NOOP("Menu", "TODO色")},
                  {ID_DONE_COLOR, QT_TRANSLATE_NOOP("Menu", "DID色")},
                  {0, nullptr},
                  {ID_REMINDERS, QT_TRANSLATE_NOOP("Menu", "リマインダー(&M)")},
                  {ID_REMINDER_TIME, QT_TRANSLATE_NOOP("Menu", "リマインダーの時刻(&I)...")},
                  {ID_AUTOSTART, QT_TRANSLATE_NOOP("Menu", "ログイン時に起動(&L)")},
              }},
             {QT_TRANSLATE_NOOP("Menu", "ヘルプ(&H)"),
              {
                  {ID_APP_ABOUT, QT_TRANSLATE_NOOP("Menu", "バージョン情報 Quonda(&A)...")},
              }},
         }},
    };
    return menus;
}

// The table goes by the same number as the menu, IDR_MAINFRAME. F6 and Shift+F6 have no menu item,
// so this is the one place in these tables that leads to the pane commands.
const std::vector<AcceleratorTableTemplate>& ProgramAccelerators() {
    // Several combinations may lead to one command, as Ctrl+Z and Alt+Backspace both undo, but a
    // combination must appear once. Modifiers count in full: Ctrl+Z undoes while Ctrl+Shift+Z
    // redoes, and Shift alone tells them apart.
    static const std::vector<AcceleratorTableTemplate> tables = {
        {IDR_MAINFRAME,
         {
             {Qt::ControlModifier, Qt::Key_N, ID_FILE_NEW},
             {Qt::ControlModifier, Qt::Key_O, ID_FILE_OPEN},
             {Qt::ControlModifier, Qt::Key_S, ID_FILE_SAVE},
             {Qt::ControlModifier, Qt::Key_Z, ID_EDIT_UNDO},
             {Qt::ControlModifier, Qt::Key_X, ID_EDIT_CUT},
             {Qt::ControlModifier, Qt::Key_C, ID_EDIT_COPY},
             {Qt::ControlModifier, Qt::Key_V, ID_EDIT_PASTE},
             {Qt::AltModifier, Qt::Key_Backspace, ID_EDIT_UNDO},
             {Qt::ControlModifier, Qt::Key_Y, ID_EDIT_REDO},
             {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z, ID_EDIT_REDO},
             {Qt::ShiftModifier, Qt::Key_Delete, ID_EDIT_CUT},
             {Qt::ControlModifier, Qt::Key_Insert, ID_EDIT_COPY},
             {Qt::ShiftModifier, Qt::Key_Insert, ID_EDIT_PASTE},
             {Qt::NoModifier, Qt::Key_F6, ID_NEXT_PANE},
             {Qt::ShiftModifier, Qt::Key_F6, ID_PREV_PANE},
         }},
    };
    return tables;
}
