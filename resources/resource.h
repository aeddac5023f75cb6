// Numbers of the program's dialogs, controls and commands. IDOK and IDCANCEL, the numbers of
// the standard buttons, come from the framework (framework/hooks.h).
#pragma once

// Dialog templates.
constexpr int IDD_TEXT_EDITOR = 130;
constexpr int IDD_EXCLUDED_ITEMS = 131;

// Item editor, template 130.
constexpr int IDC_ITEM_TEXT = 1003;
constexpr int IDC_ITEM_TIME = 1006;
constexpr int IDC_SHOW_TIME = 1007;
constexpr int IDC_MARK = 1009;

// Excluded-items dialog, template 131.
constexpr int IDC_EXCLUDED_LIST = 1008;
