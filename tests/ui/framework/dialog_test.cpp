#include "framework/dialog.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

#include "dialogs/textdlg.h"
#include "resource.h"
#include "support/scoped_hooks.h"
#include "support/scoped_timezone.h"
#include "support/ui_helpers.h"

namespace {

// Pixel sizes the IPA Gothic font gives on a 96 dpi screen: at 12 points its letters average
// 16 pixels across and its lines are 17 pixels high, so four units across are 8 pixels and eight
// down are 17; at 11 points 15 and 16, so 8 and 16 (half of 15, rounded up).
TEST(Dialog, MeasuresItsTemplateInUnitsOfTheDialogFont) {
    const struct {
        int templateId;
        int control;
        QSize size;
        QRect controlRect;
    } cases[] = {
        // 250 x 56 units; the text field at 7,22, 236 x 12 (halves round away from zero).
        {IDD_TEXT_EDITOR, IDC_ITEM_TEXT, QSize(500, 119), QRect(14, 47, 472, 26)},
        // 281 x 317 units; the list at 7,0, 267 x 310.
        {IDD_EXCLUDED_ITEMS, IDC_EXCLUDED_LIST, QSize(562, 634), QRect(14, 0, 534, 620)},
    };
    for (const auto& c : cases) {
        CDialog dlg(c.templateId);
        EXPECT_EQ(QFontInfo(dlg.font()).family(), "IPAGothic") << c.templateId;
        EXPECT_EQ(dlg.size(), c.size) << c.templateId;
        EXPECT_EQ(dlg.GetDlgItem(c.control)->geometry(), c.controlRect) << c.templateId;
    }
}

TEST(Dialog, IsOwnedByTheMainWindowUnlessGivenAnOwner) {
    QMainWindow main;
    QWidget other;
    EXPECT_EQ(CTextDlg().parentWidget(), &main);
    EXPECT_EQ(CTextDlg(&other).parentWidget(), &other);
}

TEST(Dialog, ModalHookAnswersInPlaceOfTheModalLoop) {
    ScopedTimeZone tz("Asia/Tokyo");
    ScopedHooks hooks;
    hooks.OnModal([](CDialog& d) {
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(FindControl<QLineEdit>(&d, IDC_ITEM_TIME)->text(), "1970/ 1/ 1  9: 0: 0");
        FindControl<QLineEdit>(&d, IDC_ITEM_TIME)->setText("1970/1/1 9:0:1");
        FindControl<QPushButton>(&d, IDOK)->click();
        return d.result();
    });
    CTextDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_time.GetTime(), 1);
}

}  // namespace
