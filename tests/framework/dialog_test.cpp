#include "framework/dialog.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

#include "framework/dialogtemplate.h"
#include "framework/resourcetables.h"
#include "support/scoped_hooks.h"
#include "support/ui_helpers.h"

namespace {

using namespace ControlStyle;

constexpr int kEditorDialog = 1;
constexpr int kListDialog = 2;
constexpr int kText = 10;
constexpr int kTime = 11;
constexpr int kList = 12;

// Two dialogs of the shapes a program uses: a one-line editor at 12 points and a tall list at 11.
void RegisterTestDialogs() {
    static const std::vector<DialogTemplate> dialogs = {
        {kEditorDialog,
         "Editor",
         250,
         56,
         "ＭＳ ゴシック",
         12,
         {
             {IDOK, ControlKind::DefPushButton, "OK", 56, 35, 31, 14, TabStop},
             {IDCANCEL, ControlKind::PushButton, "Cancel", 159, 35, 29, 14, TabStop},
             {kText, ControlKind::Edit, "", 7, 22, 236, 12, Border | TabStop},
             {kTime, ControlKind::Edit, "", 7, 7, 110, 13, Border | TabStop},
         }},
        {kListDialog,
         "List",
         281,
         317,
         "ＭＳ ゴシック",
         11,
         {
             {kList, ControlKind::ListBox, "", 7, 0, 267, 310, VScroll | Border | TabStop | Sort},
         }},
    };
    ResourceTables tables;
    tables.dialogs = &dialogs;
    RegisterResources(tables);
}

// Fills its time field when it opens and reads it back on OK.
class TimeDialog : public CDialog {
public:
    explicit TimeDialog(QWidget* parent = nullptr) : CDialog(kEditorDialog, parent) {}
    QString m_time = QStringLiteral("1970/ 1/ 1  9: 0: 0");

protected:
    bool OnInitDialog() override {
        static_cast<QLineEdit*>(GetDlgItem(kTime))->setText(m_time);
        return CDialog::OnInitDialog();
    }
    void OnOK() override {
        m_time = static_cast<QLineEdit*>(GetDlgItem(kTime))->text();
        CDialog::OnOK();
    }
};

// Pixel sizes the IPA Gothic font gives on a 96 dpi screen: at 12 points its letters average
// 16 pixels across and its lines are 17 pixels high, so four units across are 8 pixels and eight
// down are 17; at 11 points 15 and 16, so 8 and 16 (half of 15, rounded up).
TEST(Dialog, MeasuresItsTemplateInUnitsOfTheDialogFont) {
    RegisterTestDialogs();
    const struct {
        int templateId;
        int control;
        QSize size;
        QRect controlRect;
    } cases[] = {
        // 250 x 56 units; the text field at 7,22, 236 x 12 (halves round away from zero).
        {kEditorDialog, kText, QSize(500, 119), QRect(14, 47, 472, 26)},
        // 281 x 317 units; the list at 7,0, 267 x 310.
        {kListDialog, kList, QSize(562, 634), QRect(14, 0, 534, 620)},
    };
    for (const auto& c : cases) {
        CDialog dlg(c.templateId);
        EXPECT_EQ(QFontInfo(dlg.font()).family(), "IPAGothic") << c.templateId;
        EXPECT_EQ(dlg.size(), c.size) << c.templateId;
        EXPECT_EQ(dlg.GetDlgItem(c.control)->geometry(), c.controlRect) << c.templateId;
    }
}

// The owner is given, never looked for: another main window of the process does not take it.
TEST(Dialog, IsOwnedByTheWindowItIsGiven) {
    RegisterTestDialogs();
    QMainWindow main;
    QWidget other;
    EXPECT_EQ(CDialog(kEditorDialog).parentWidget(), nullptr);
    EXPECT_EQ(CDialog(kEditorDialog, &other).parentWidget(), &other);
}

TEST(Dialog, ModalHookAnswersInPlaceOfTheModalLoop) {
    RegisterTestDialogs();
    ScopedHooks hooks;
    hooks.OnModal([](CDialog& d) {
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(FindControl<QLineEdit>(&d, kTime)->text(), "1970/ 1/ 1  9: 0: 0");
        FindControl<QLineEdit>(&d, kTime)->setText("1970/1/1 9:0:1");
        FindControl<QPushButton>(&d, IDOK)->click();
        return d.result();
    });
    TimeDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_time, "1970/1/1 9:0:1");
}

}  // namespace
