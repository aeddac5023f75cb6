#include "framework/dialog.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

#include "dialogs/textdlg.h"
#include "resource.h"
#include "support/scoped_timezone.h"
#include "support/ui_helpers.h"

namespace {

TEST(Dialog, MeasuresItsTemplateInUnitsOfTheDialogFont) {
    CTextDlg dlg;
    EXPECT_EQ(QFontInfo(dlg.font()).family(), "IPAGothic");

    // Template 130: 250 x 56 units in a 12 point font; the text field at 7,22, 236 x 12.
    const QFontMetrics metrics(QFont(QStringLiteral("IPAGothic"), 12));
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const double unitX = (alphabet / 26 + 1) / 2 / 4.0;
    const double unitY = metrics.height() / 8.0;
    EXPECT_EQ(dlg.size(), QSize(qRound(250 * unitX), qRound(56 * unitY)));
    EXPECT_EQ(
        dlg.GetDlgItem(IDC_ITEM_TEXT)->geometry(),
        QRect(qRound(7 * unitX), qRound(22 * unitY), qRound(236 * unitX), qRound(12 * unitY)));
}

TEST(Dialog, IsOwnedByTheMainWindowUnlessGivenAnOwner) {
    QMainWindow main;
    QWidget other;
    EXPECT_EQ(CTextDlg().parentWidget(), &main);
    EXPECT_EQ(CTextDlg(&other).parentWidget(), &other);
}

TEST(Dialog, ModalHookAnswersInPlaceOfTheModalLoop) {
    ScopedTimeZone tz("Asia/Tokyo");
    FrameworkHookTable& hooks = FrameworkHooks();
    hooks.showModal = [](CDialog& d) {
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(FindControl<QLineEdit>(&d, IDC_ITEM_TIME)->text(), "1970/ 1/ 1  9: 0: 0");
        FindControl<QLineEdit>(&d, IDC_ITEM_TIME)->setText("1970/1/1 9:0:1");
        FindControl<QPushButton>(&d, IDOK)->click();
        return d.result();
    };
    CTextDlg dlg;
    const int result = dlg.DoModal();
    hooks.showModal = nullptr;
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_time.GetTime(), 1);
}

}  // namespace
