// The program's dialog templates, in dialog units.
#include "framework/dialogtemplate.h"
#include "framework/messagebox.h"
#include "programresources.h"
#include "resource.h"

namespace {

using namespace ControlStyle;

// The full-width Ｍ and Ｓ belong to the Japanese name of this fixed-pitch font. The item editor
// uses it at 12 points and the excluded-items list at 11. A dialog unit is by definition a quarter
// of the font's average character width across and an eighth of its height down, so another face
// or size rescales a whole template and not just its text.
const char kGothic[] = "ＭＳ ゴシック";
// The proportional face of the about box, the reminder time and the sync settings, all at 9
// points. Characters differ in width here, so a longer caption has to be tried against its
// control's width rather than counted out.
const char kUiGothic[] = "MS UI Gothic";

}  // namespace

// An entry reads: number, title, width, height, font face, point size, controls. A control reads:
// number, kind, text, x, y, width, height, styles and, for the icon and for controls with empty
// text, a name. QT_TRANSLATE_NOOP only marks a text and leaves it as written, so the table holds
// source texts, and whoever shows them has to look them up under the context "Dialog". Control
// numbers are unique only within one template: 1003 is IDC_ITEM_TEXT in the item editor and
// IDC_SYNC_FIND in the sync settings. IDC_STATIC repeats even within one, so a label that code
// must reach needs its own number, as IDC_SYNC_STATUS has.
const std::vector<DialogTemplate>& ProgramDialogs() {
    // Sizes are plain sums that must be kept by hand. In the sync settings the widest controls end
    // at 7 + 246 = 253, which leaves a margin of 7 in the width of 260. The status text ends at
    // 154 + 40 = 194 and the buttons start at 198, so it can grow by 4 units before it runs into
    // them; beyond that the buttons and the height of 219 have to move too. The about box names
    // its icon by the string "128", which is IDR_MAINFRAME written out, so the compiler will not
    // notice if that constant changes.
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
             // Whether the date is a due date: ticked by itself when the date is changed, and
             // the one way to make a due date a mere date again.
             {IDC_DUE, ControlKind::AutoCheckBox, QT_TRANSLATE_NOOP("Dialog", "期限"), 7, 37, 44,
              10, TabStop},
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
        {IDD_REMINDER_TIME,
         QT_TRANSLATE_NOOP("Dialog", "リマインダーの時刻"),
         180,
         52,
         kUiGothic,
         9,
         {
             {IDC_STATIC, ControlKind::Static,
              QT_TRANSLATE_NOOP("Dialog", "日付だけのタスクを通知する時刻 (時:分):"), 7, 9, 166, 8,
              0},
             {IDC_REMINDER_TIME, ControlKind::Edit, "", 7, 19, 50, 12, Border | TabStop,
              QT_TRANSLATE_NOOP("Dialog", "通知する時刻")},
             {IDOK, ControlKind::DefPushButton, QT_TRANSLATE_NOOP("Dialog", "OK"), 68, 34, 50, 14,
              TabStop},
             {IDCANCEL, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "キャンセル"), 123, 34,
              50, 14, TabStop},
         }},
        {IDD_SYNC_SETTINGS,
         QT_TRANSLATE_NOOP("Dialog", "同期の設定"),
         260,
         219,
         kUiGothic,
         9,
         {
             {IDC_STATIC, ControlKind::Static, QT_TRANSLATE_NOOP("Dialog", "サーバーの URL:"), 7, 9,
              60, 8, 0},
             {IDC_SYNC_URL, ControlKind::Edit, "", 70, 7, 183, 12, Border | TabStop,
              QT_TRANSLATE_NOOP("Dialog", "サーバーの URL")},
             {IDC_STATIC, ControlKind::Static, QT_TRANSLATE_NOOP("Dialog", "ユーザー名:"), 7, 25,
              60, 8, 0},
             {IDC_SYNC_USER, ControlKind::Edit, "", 70, 23, 100, 12, Border | TabStop,
              QT_TRANSLATE_NOOP("Dialog", "ユーザー名")},
             {IDC_STATIC, ControlKind::Static, QT_TRANSLATE_NOOP("Dialog", "パスワード:"), 7, 41,
              60, 8, 0},
             {IDC_SYNC_PASSWORD, ControlKind::Edit, "", 70, 39, 100, 12,
              Border | TabStop | Password, QT_TRANSLATE_NOOP("Dialog", "パスワード")},
             {IDC_SYNC_FIND, ControlKind::PushButton,
              QT_TRANSLATE_NOOP("Dialog", "コレクションを検索"), 178, 38, 75, 14, TabStop},
             {IDC_STATIC, ControlKind::Static, QT_TRANSLATE_NOOP("Dialog", "タスクのコレクション:"),
              7, 58, 120, 8, 0},
             {IDC_SYNC_COLLECTIONS, ControlKind::ListBox, "", 7, 68, 246, 50,
              VScroll | Border | TabStop, QT_TRANSLATE_NOOP("Dialog", "タスクのコレクション")},
             {IDC_STATIC, ControlKind::Static,
              QT_TRANSLATE_NOOP("Dialog", "または新しいコレクション:"), 7, 126, 90, 8, 0},
             {IDC_SYNC_NEW_NAME, ControlKind::Edit, "", 100, 124, 153, 12, Border | TabStop,
              QT_TRANSLATE_NOOP("Dialog", "新しいコレクションの名前")},
             {IDC_SYNC_TRUST, ControlKind::AutoCheckBox,
              QT_TRANSLATE_NOOP("Dialog", "このサーバーの証明書を信頼する"), 7, 141, 246, 10,
              TabStop},
             // Room for a certificate's whole fingerprint under the sentence that offers it.
             {IDC_SYNC_STATUS, ControlKind::Static, "", 7, 154, 246, 40, 0,
              QT_TRANSLATE_NOOP("Dialog", "結果")},
             {IDC_SYNC_TEST, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "接続テスト"), 7,
              198, 55, 14, TabStop},
             {IDC_SYNC_UNLINK, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "解除"), 67,
              198, 50, 14, TabStop},
             {IDOK, ControlKind::DefPushButton, QT_TRANSLATE_NOOP("Dialog", "OK"), 148, 198, 50, 14,
              TabStop},
             {IDCANCEL, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "キャンセル"), 203,
              198, 50, 14, TabStop},
         }},
    };
    // The reference stays good until the program's statics are destroyed at exit, which lets
    // RegisterProgramResources pass on the table's address instead of a copy.
    return templates;
}
