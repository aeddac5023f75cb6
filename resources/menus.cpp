// The program's menus and accelerator tables.
#include "framework/menu.h"
#include "programresources.h"
#include "resource.h"

const std::vector<MenuTemplate>& ProgramMenus() {
    static const std::vector<MenuTemplate> menus = {
        {IDR_MAINFRAME,
         {
             {"ファイル(&F)",
              {
                  {ID_FILE_NEW, "新規作成\tCtrl+N(&N)"},
                  {ID_FILE_OPEN, "開く...\tCtrl+O(&O)"},
                  {ID_FILE_SAVE, "上書き保存\tCtrl+S(&S)"},
                  {ID_FILE_SAVE_AS, "名前を付けて保存(&A)..."},
                  {0, nullptr},
                  {ID_FILE_MRU_FILE1, "最近使ったファイル"},
                  {0, nullptr},
                  {ID_APP_EXIT, "アプリケーションの終了(&X)"},
              }},
             {"編集(&E)",
              {
                  {ID_EDIT_UNDO, "元に戻す\tCtrl+Z(&U)"},
                  {0, nullptr},
                  {ID_EDIT_CUT, "切り取り\tCtrl+X(&T)"},
                  {ID_EDIT_COPY, "コピー\tCtrl+C(&C)"},
                  {ID_EDIT_PASTE, "貼り付け\tCtrl+V(&P)"},
                  {ID_OPEN_COLOR, "TODO色"},
                  {ID_DONE_COLOR, "DID色"},
              }},
             {"ヘルプ(&H)",
              {
                  {ID_APP_ABOUT, "バージョン情報 Quonda(&A)..."},
              }},
         }},
    };
    return menus;
}

const std::vector<AcceleratorTableTemplate>& ProgramAccelerators() {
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
             {Qt::ShiftModifier, Qt::Key_Delete, ID_EDIT_CUT},
             {Qt::ControlModifier, Qt::Key_Insert, ID_EDIT_COPY},
             {Qt::ShiftModifier, Qt::Key_Insert, ID_EDIT_PASTE},
             {Qt::NoModifier, Qt::Key_F6, ID_NEXT_PANE},
             {Qt::ShiftModifier, Qt::Key_F6, ID_PREV_PANE},
         }},
    };
    return tables;
}
