// The program's dialog templates, in dialog units.
#include "framework/dialogtemplate.h"
#include "framework/messagebox.h"
#include "programresources.h"
#include "resource.h"

namespace {

using namespace ControlStyle;

const char kGothic[] = "ＭＳ ゴシック";
const char kUiGothic[] = "MS UI Gothic";

}  // namespace

const std::vector<DialogTemplate>& ProgramDialogs() {
    static const std::vector<DialogTemplate> templates = {
        {IDD_ABOUTBOX,
         QT_TRANSLATE_NOOP("Dialog", "バージョン情報 Quonda"),
         170,
         62,
         kUiGothic,
         9,
         {
             {IDC_STATIC, ControlKind::Icon, "128", 14, 14, 21, 20, 0,
              QT_TRANSLATE_NOOP("Dialog", "Quonda のアイコン")},
             {IDC_STATIC, ControlKind::Static, QT_TRANSLATE_NOOP("Dialog", "Quonda, Version 1.0"),
              42, 14, 114, 8, 0},
             {IDC_STATIC, ControlKind::Static,
              QT_TRANSLATE_NOOP("Dialog", "やることを一覧で管理します。"), 42, 26, 114, 8, 0},
             {IDOK, ControlKind::DefPushButton, QT_TRANSLATE_NOOP("Dialog", "OK"), 113, 41, 50, 14,
              TabStop},
         }},
        {IDD_TEXT_EDITOR,
         QT_TRANSLATE_NOOP("Dialog", "Text Editor"),
         250,
         56,
         kGothic,
         12,
         {
             {IDOK, ControlKind::DefPushButton, QT_TRANSLATE_NOOP("Dialog", "OK"), 56, 35, 31, 14,
              TabStop},
             {IDCANCEL, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "CANSEL"), 159, 35, 29,
              14, TabStop},
             {IDC_ITEM_TEXT, ControlKind::Edit, "", 7, 22, 236, 12, Border | TabStop,
              QT_TRANSLATE_NOOP("Dialog", "内容")},
             {IDC_ITEM_TIME, ControlKind::Edit, "", 7, 7, 110, 13, Border | TabStop,
              QT_TRANSLATE_NOOP("Dialog", "日時")},
             {IDC_SHOW_TIME, ControlKind::AutoCheckBox,
              QT_TRANSLATE_NOOP("Dialog", "時刻を表示する"), 125, 8, 72, 10, TabStop},
             {IDC_MARK, ControlKind::AutoCheckBox, QT_TRANSLATE_NOOP("Dialog", "マーク"), 203, 8,
              40, 10, TabStop},
         }},
        {IDD_EXCLUDED_ITEMS,
         QT_TRANSLATE_NOOP("Dialog", "Dialog"),
         281,
         317,
         kGothic,
         11,
         {
             {IDC_EXCLUDED_LIST, ControlKind::ListBox, "", 7, 0, 267, 310,
              VScroll | Border | TabStop | Sort, QT_TRANSLATE_NOOP("Dialog", "排除された項目")},
         }},
    };
    return templates;
}
