// The program's form templates, in dialog units. The board lays its controls out again from the
// size of its window before it is first shown; the positions here are its designed look.
#include "framework/dialogtemplate.h"
#include "programresources.h"
#include "resource.h"

namespace {

using namespace ControlStyle;

// The Japanese name of the font, with full-width Ｍ and Ｓ. The form uses it at 11 points, and its
// dialog units scale with it.
const char kMincho[] = "ＭＳ 明朝";

}  // namespace

// Controls are not listed by position or number: the first filter's edit comes before its check
// box, and the filter label stands between filters 3 and 4. Find them by number, not by index. The
// numbers have a gap as well: check boxes 1 to 3 are 1012, 1014 and 1016, but the label takes
// 1018, so 4 to 6 are 1019, 1021 and 1023. Each edit is its check box plus one.
const std::vector<DialogTemplate>& ProgramForms() {
    // Shared by the two board lists so that their styles cannot drift apart. ModelData sets them
    // off from the list boxes in the dialog templates, which do without it.
    constexpr unsigned kList = VScroll | Border | TabStop | ModelData;
    // For the six filter edits, one for each entry of ProgramSettings::kFilterWords; another
    // filter needs a place in both.
    constexpr unsigned kEdit = Border | TabStop;
    // These positions do not all fit the form's width of 453: filter 5's edit ends at 426 + 66 =
    // 492 and filter 6's at 513 + 66 = 579. The finish and restore buttons also share a spot, at x
    // 233 and 230 in the same row. Texts with the same context and source share one translation,
    // so "解除" here and on the sync settings' unlink button cannot be translated differently.
    static const std::vector<DialogTemplate> templates = {
        {IDD_QUONDA_FORM,
         "",
         453,
         246,
         kMincho,
         11,
         {
             {IDC_OPEN_LIST, ControlKind::ListBox, "", 7, 7, 216, 190, kList,
              QT_TRANSLATE_NOOP("Dialog", "未完了リスト")},
             {IDC_DONE_LIST, ControlKind::ListBox, "", 230, 7, 216, 190, kList,
              QT_TRANSLATE_NOOP("Dialog", "完了リスト")},
             {IDC_ADD, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "追加"), 7, 226, 33, 15,
              TabStop},
             {IDC_FINISH, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "終了"), 233, 226,
              33, 15, TabStop},
             {IDC_EXCLUDE, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "排除"), 381, 226,
              33, 15, TabStop},
             {IDC_CLOCK, ControlKind::Static,
              QT_TRANSLATE_NOOP("Dialog", " 時刻 2024/01/01 12:34:35"), 270, 226, 107, 15,
              Border | CenterVertical, QT_TRANSLATE_NOOP("Dialog", "時刻")},
             {IDC_EDIT_ITEM, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "訂正"), 53, 226,
              33, 15, TabStop},
             {IDC_UP, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "上へ"), 100, 226, 33,
              15, TabStop},
             {IDC_DOWN, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "下へ"), 140, 226, 33,
              15, TabStop},
             {IDC_RESTORE, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "戻す"), 230, 226,
              33, 15, TabStop},
             {IDC_RELEASE, ControlKind::PushButton, QT_TRANSLATE_NOOP("Dialog", "解除"), 186, 226,
              33, 15, TabStop},
             {IDC_EXCLUDED_LIST_BUTTON, ControlKind::PushButton,
              QT_TRANSLATE_NOOP("Dialog", "排除リスト"), 418, 226, 30, 15, TabStop},
             {IDC_FILTER_EDIT1, ControlKind::Edit, "", 80, 205, 66, 12, kEdit,
              QT_TRANSLATE_NOOP("Dialog", "フィルター 1 の語")},
             {IDC_FILTER_CHECK1, ControlKind::AutoCheckBox, "", 63, 205, 13, 12, TabStop,
              QT_TRANSLATE_NOOP("Dialog", "フィルター 1 を使う")},
             {IDC_FILTER_CHECK2, ControlKind::AutoCheckBox, "", 150, 205, 13, 12, TabStop,
              QT_TRANSLATE_NOOP("Dialog", "フィルター 2 を使う")},
             {IDC_FILTER_EDIT2, ControlKind::Edit, "", 166, 205, 66, 12, kEdit,
              QT_TRANSLATE_NOOP("Dialog", "フィルター 2 の語")},
             {IDC_FILTER_CHECK3, ControlKind::AutoCheckBox, "", 236, 205, 13, 12, TabStop,
              QT_TRANSLATE_NOOP("Dialog", "フィルター 3 を使う")},
             {IDC_FILTER_EDIT3, ControlKind::Edit, "", 253, 205, 66, 12, kEdit,
              QT_TRANSLATE_NOOP("Dialog", "フィルター 3 の語")},
             {IDC_FILTER_LABEL, ControlKind::Static, QT_TRANSLATE_NOOP("Dialog", "フィルター"), 7,
              205, 53, 12, 0},
             {IDC_FILTER_CHECK4, ControlKind::AutoCheckBox, "", 323, 205, 13, 12, TabStop,
              QT_TRANSLATE_NOOP("Dialog", "フィルター 4 を使う")},
             {IDC_FILTER_CHECK5, ControlKind::AutoCheckBox, "", 410, 205, 13, 12, TabStop,
              QT_TRANSLATE_NOOP("Dialog", "フィルター 5 を使う")},
             {IDC_FILTER_CHECK6, ControlKind::AutoCheckBox, "", 496, 205, 13, 12, TabStop,
              QT_TRANSLATE_NOOP("Dialog", "フィルター 6 を使う")},
             {IDC_FILTER_EDIT4, ControlKind::Edit, "", 340, 205, 66, 12, kEdit,
              QT_TRANSLATE_NOOP("Dialog", "フィルター 4 の語")},
             {IDC_FILTER_EDIT5, ControlKind::Edit, "", 426, 205, 66, 12, kEdit,
              QT_TRANSLATE_NOOP("Dialog", "フィルター 5 の語")},
             {IDC_FILTER_EDIT6, ControlKind::Edit, "", 513, 205, 66, 12, kEdit,
              QT_TRANSLATE_NOOP("Dialog", "フィルター 6 の語")},
         }},
    };
    return templates;
}
