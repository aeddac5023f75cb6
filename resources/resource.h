// Numbers of the program's dialogs, controls, commands and strings. The standard commands, the
// recent-file range and the title string are the framework's (framework/frameworkids.h); IDOK and
// IDCANCEL, the numbers of the standard buttons, come from framework/messagebox.h.
#pragma once

#include "framework/frameworkids.h"

// Menu, accelerators, icon and document template string of the main frame.
constexpr int IDR_MAINFRAME = 128;
constexpr int IDR_QUONDATYPE = 129;  // the document icon

// Dialog and form templates.
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_QUONDA_FORM = 101;
constexpr int IDD_TEXT_EDITOR = 130;
constexpr int IDD_EXCLUDED_ITEMS = 131;
constexpr int IDD_SYNC_SETTINGS = 132;
constexpr int IDD_REMINDER_TIME = 133;

// Strings.
constexpr int IDP_OLE_INIT_FAILED = 100;

// Board form, template 101.
constexpr int IDC_OPEN_LIST = 1000;
constexpr int IDC_DONE_LIST = 1001;
constexpr int IDC_ADD = 1002;
constexpr int IDC_FINISH = 1003;
constexpr int IDC_EXCLUDE = 1004;
constexpr int IDC_CLOCK = 1005;
constexpr int IDC_EDIT_ITEM = 1006;
constexpr int IDC_UP = 1007;
constexpr int IDC_DOWN = 1008;
constexpr int IDC_RESTORE = 1009;
constexpr int IDC_RELEASE = 1010;
constexpr int IDC_EXCLUDED_LIST_BUTTON = 1011;
constexpr int IDC_FILTER_CHECK1 = 1012;
constexpr int IDC_FILTER_EDIT1 = 1013;
constexpr int IDC_FILTER_CHECK2 = 1014;
constexpr int IDC_FILTER_EDIT2 = 1015;
constexpr int IDC_FILTER_CHECK3 = 1016;
constexpr int IDC_FILTER_EDIT3 = 1017;
constexpr int IDC_FILTER_LABEL = 1018;
constexpr int IDC_FILTER_CHECK4 = 1019;
constexpr int IDC_FILTER_EDIT4 = 1020;
constexpr int IDC_FILTER_CHECK5 = 1021;
constexpr int IDC_FILTER_EDIT5 = 1022;
constexpr int IDC_FILTER_CHECK6 = 1023;
constexpr int IDC_FILTER_EDIT6 = 1024;

// Item editor, template 130.
constexpr int IDC_ITEM_TEXT = 1003;
constexpr int IDC_ITEM_TIME = 1006;
constexpr int IDC_SHOW_TIME = 1007;
constexpr int IDC_MARK = 1009;
constexpr int IDC_DUE = 1010;

// Excluded-items dialog, template 131.
constexpr int IDC_EXCLUDED_LIST = 1008;

// Sync settings dialog, template 132.
constexpr int IDC_SYNC_URL = 1000;
constexpr int IDC_SYNC_USER = 1001;
constexpr int IDC_SYNC_PASSWORD = 1002;
constexpr int IDC_SYNC_FIND = 1003;
constexpr int IDC_SYNC_COLLECTIONS = 1004;
constexpr int IDC_SYNC_NEW_NAME = 1005;
constexpr int IDC_SYNC_TRUST = 1006;
constexpr int IDC_SYNC_STATUS = 1007;
constexpr int IDC_SYNC_TEST = 1008;
constexpr int IDC_SYNC_UNLINK = 1009;

// Reminder time dialog, template 133.
constexpr int IDC_REMINDER_TIME = 1000;

// The program's own commands of menu 128.
constexpr int ID_OPEN_COLOR = 32777;
constexpr int ID_DONE_COLOR = 32779;
constexpr int ID_SYNC_SETTINGS = 32780;
constexpr int ID_SYNC_NOW = 32781;
constexpr int ID_REMINDERS = 32782;
constexpr int ID_REMINDER_TIME = 32783;
constexpr int ID_AUTOSTART = 32784;
