// The windows at the screen's pixel ratio: every text of the board and the dialogs whole, rows as
// high as their text, icons drawn for the ratio rather than scaled up. CTest runs these at
// QT_SCALE_FACTOR 1, 1.5 and 2.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QStyle>

#include "app/aboutdlg.h"
#include "board/quondaview_fixture.h"
#include "dialogs/disphistorydlg.h"
#include "dialogs/textdlg.h"
#include "framework/resourceicon.h"

namespace board_test {
namespace {

// Each text control whose text does not fit its box, with the room it lacks.
std::vector<std::string> ClippedTexts(const QWidget& window) {
    std::vector<std::string> clipped;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        QString text;
        int room = w->contentsRect().width();
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            text = label->text();
            room -= 2 * label->margin();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            text = button->text().remove(QLatin1Char('&'));
            const QStyle* style = button->style();
            if (qobject_cast<const QCheckBox*>(button) != nullptr) {
                room -= style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
                        style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
            } else {
                room -= 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
            }
        }
        if (text.isEmpty()) continue;
        const QFontMetrics metrics(w->font());
        const int width = metrics.horizontalAdvance(text);
        if (width > room || metrics.height() > w->contentsRect().height()) {
            clipped.push_back(text.toStdString() + ": " + std::to_string(width) + "x" +
                              std::to_string(metrics.height()) + " in " + std::to_string(room) +
                              "x" + std::to_string(w->contentsRect().height()));
        }
    }
    return clipped;
}

using HighDpi = BoardTest;

TEST_F(HighDpi, BoardTextsAreWholeAndRowsAsHighAsTheirText) {
    AddTask(*doc, TaskOf("歯医者の予約を取る", TASK_OPEN, 1, 1, kNow, 0));
    AddTask(*doc, TaskOf("年賀状を書く", TASK_DONE, 0, 0, kNow, kNow));
    OpenBoard();
    EXPECT_EQ(ClippedTexts(*view), std::vector<std::string>());
    for (const int id : {IDC_OPEN_LIST, IDC_DONE_LIST}) {
        CModelListBox* list = List(id);
        EXPECT_GE(list->sizeHintForRow(0), QFontMetrics(list->font()).height()) << id;
    }
}

TEST_F(HighDpi, DialogTextsAreWhole) {
    AddTask(*doc, TaskOf("古い仕事", TASK_EXCLUDED, 0, 0, kNow, kNow));
    int shown = 0;
    hooks.OnModal([&shown](CDialog& dlg) {
        ++shown;
        EXPECT_EQ(ClippedTexts(dlg), std::vector<std::string>()) << dlg.metaObject()->className();
        return IDCANCEL;
    });
    CAboutDlg about;
    about.DoModal();
    CTextDlg editor;
    editor.m_time = CTime(kNow);
    editor.m_text = Sjis("牛乳を買う");
    editor.DoModal();
    QWidget owner;
    CDispHistoryDlg excluded(&owner, *doc);
    excluded.DoModal();
    EXPECT_EQ(shown, 3);
}

// A pixmap of the icon's logical size times the ratio, from an image at least that large.
TEST_F(HighDpi, IconsAreDrawnAtTheScreensPixelRatio) {
    const qreal ratio = qApp->devicePixelRatio();
    const QIcon icon = ResourceIcon(IDR_MAINFRAME);
    for (const int size : {16, 32, 48}) {
        const QPixmap pixmap = icon.pixmap(QSize(size, size), ratio);
        EXPECT_EQ(pixmap.width(), qRound(size * ratio)) << size;
    }
    hooks.OnModal([ratio](CDialog& dlg) {
        const QLabel* iconLabel = dlg.findChildren<QLabel*>().value(0);
        EXPECT_NE(iconLabel, nullptr);
        if (iconLabel != nullptr) {
            const QPixmap pixmap = iconLabel->pixmap();
            EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
            // Square, in the smaller side of the label's box.
            const int side = std::min(iconLabel->width(), iconLabel->height());
            EXPECT_EQ(pixmap.width(), qRound(side * ratio)) << side;
        }
        return IDOK;
    });
    CAboutDlg about;
    about.DoModal();
}

}  // namespace
}  // namespace board_test
