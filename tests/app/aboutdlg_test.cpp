/*
 * Runs the about dialog modally and examines it from inside a hook. The OnModal callback receives
 * the open dialog, checks or operates it and returns its result, which the test then compares with
 * what DoModal gives back. The hook must therefore be set before DoModal is called.
 */
#include "app/aboutdlg.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>

#include "resource.h"
#include "support/scoped_hooks.h"
#include "support/ui_helpers.h"

namespace {

// The labels of the dialog, icon first, in the order of the template.
QList<QLabel*> Labels(const QWidget& dialog) {
    // The labels share one id, whose number as text is their object name, so a single search finds
    // them all.
    return dialog.findChildren<QLabel*>(QString::number(IDC_STATIC), Qt::FindDirectChildrenOnly);
}

TEST(AboutDlg, ShowsIconNameVersionAndNoticeInTheJapaneseFallbackFont) {
    ScopedHooks hooks;
    hooks.OnModal([](CDialog& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("バージョン情報 Quonda"));
        // QFontInfo tells which font is really in use, not merely which was asked for.
        EXPECT_EQ(QFontInfo(dlg.font()).family(), "IPAPGothic");
        EXPECT_EQ(QFontInfo(dlg.font()).pointSize(), 9);
        const QList<QLabel*> labels = Labels(dlg);
        EXPECT_EQ(labels.size(), 3);
        // ASSERT_EQ cannot stand in a lambda that returns a value, so the size is tested again
        // before indexing.
        if (labels.size() == 3) {
            EXPECT_FALSE(labels[0]->pixmap().isNull()) << "icon 128 is missing";
            EXPECT_EQ(labels[1]->text(), "Quonda, Version 1.0");
            EXPECT_FALSE(labels[2]->text().isEmpty());
            // Each text stays on its one line, whole.
            for (QLabel* text : {labels[1], labels[2]}) {
                EXPECT_LE(text->sizeHint().width(), text->width()) << text->text().toStdString();
            }
        }
        auto* ok = FindControl<QPushButton>(&dlg, IDOK);
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(ok->text(), "OK");
        ok->click();
        return dlg.result();
    });
    CAboutDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST(AboutDlg, EscapeClosesItToo) {
    ScopedHooks hooks;
    hooks.OnModal([](CDialog& dlg) {
        PressKey(&dlg, Qt::Key_Escape);
        return dlg.result();
    });
    CAboutDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

}  // namespace
