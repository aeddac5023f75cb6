#include "app/mainfrm.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <vector>

#include "app/windowplacement.h"
#include "framework/formview.h"
#include "settingstable.h"

namespace Settings = ProgramSettings;

CMainFrame::CMainFrame(CSettingsStore& settings, QWidget* parent)
    : CFrameWnd(QStringLiteral("Quonda"), parent), m_settings(settings) {}

bool CMainFrame::PreCreateWindow(FrameCreateParams& params) {
    if (!CFrameWnd::PreCreateWindow(params)) return false;
    params.style = FrameStyle::kCaption | FrameStyle::kSystemMenu | FrameStyle::kSizingBorder |
                   FrameStyle::kMinimizeBox | FrameStyle::kAddToTitle;
    return true;
}

int CMainFrame::OnCreate(CCreateContext* context) {
    if (CFrameWnd::OnCreate(context) == -1) return -1;
    const int left = Settings::Read(m_settings, Settings::kWindowLeft);
    const int right = Settings::Read(m_settings, Settings::kWindowRight);
    const int top = Settings::Read(m_settings, Settings::kWindowTop);
    const int bottom = Settings::Read(m_settings, Settings::kWindowBottom);
    // move() places the frame with its decoration, resize() sizes what is inside it: the same
    // pair that NormalRect reads back, so that the window comes back exactly where it was.
    const QRect placed = PlaceOnScreen(QRect(left, top, right - left, bottom - top));
    move(placed.topLeft());
    resize(placed.size());
    update();
    return 0;
}

QSize CMainFrame::MinimumFrameSize() {
    if (layout() == nullptr) return minimumSize();
    layout()->invalidate();
    return layout()->totalMinimumSize();
}

QRect CMainFrame::PlaceOnScreen(const QRect& stored) {
    std::vector<QRect> areas;
    // The primary screen comes first.
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.push_back(screen->availableGeometry());
    }
    const int screen = ScreenOfRect(stored, areas);
    if (screen < 0) return stored;
    const QRect area = areas[screen];
    // A screen smaller than the whole board (a high scale factor on a small screen) gets a
    // window that fits it, and the board scrolls inside.
    CFormView* view = GetActiveView();
    const QSize excess = MinimumFrameSize() - area.size();
    if (view != nullptr && (excess.width() > 0 || excess.height() > 0)) {
        view->setMinimumSize(
            (view->minimumSize() - excess.expandedTo(QSize(0, 0))).expandedTo(QSize(0, 0)));
        layout()->activate();
    }
    // Never smaller than the board needs, which resize() would not allow anyway. The place is
    // the one the settings keep (the frame's corner, the size inside the decoration): the
    // decoration is the window manager's, unknown until it has framed the window.
    return FitRectInArea(QRect(stored.topLeft(), stored.size().expandedTo(MinimumFrameSize())),
                         area);
}

QRect CMainFrame::NormalRect() const {
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        return QRect(pos(), size());
    }
    // normalGeometry() is inside the decoration; the frame's corner is as far up and left of it
    // as it is now.
    const QRect normal = normalGeometry();
    const QPoint decoration = geometry().topLeft() - pos();
    return QRect(normal.topLeft() - decoration, normal.size());
}

void CMainFrame::SetCaptionNote(const QString& note) {
    if (note == m_captionNote) return;
    m_captionNote = note;
    OnUpdateFrameTitle();
}

void CMainFrame::OnUpdateFrameTitle() {
    CFrameWnd::OnUpdateFrameTitle();
    if (!m_captionNote.isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral(" (") + m_captionNote + QLatin1Char(')'));
    if (m_onTitle) m_onTitle();
}

void CMainFrame::OnDestroy() {
    const QRect rect = NormalRect();
    Settings::Write(m_settings, Settings::kWindowLeft, rect.left());
    Settings::Write(m_settings, Settings::kWindowRight, rect.left() + rect.width());
    Settings::Write(m_settings, Settings::kWindowTop, rect.top());
    Settings::Write(m_settings, Settings::kWindowBottom, rect.top() + rect.height());
    CFrameWnd::OnDestroy();
}
