// The framework's own resource numbers: the standard commands its menus and application object
// answer, the recent-file range and the application title string. A program's resource header
// includes this one and adds its own numbers beside them.
#pragma once

// Controls that a program never addresses: labels and icons.
constexpr int IDC_STATIC = -1;

// The application's title, the name its settings are kept under.
constexpr int AFX_IDS_APP_TITLE = 57344;

// Standard commands.
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
// The recent-file entries: entry i (from 0) is ID_FILE_MRU_FILE1 + i, up to ID_FILE_MRU_LAST.
constexpr int ID_FILE_MRU_FILE1 = 57616;
constexpr int ID_FILE_MRU_LAST = 57631;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_EDIT_REDO = 57644;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;
