#include "app/mainfrm.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTimer>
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
    ShrinkBoardToFit(area.size());
    // Never smaller than the board needs, which resize() would not allow anyway. The place is
    // the one the settings keep (the frame's corner, the size inside the decoration): the
    // decoration is the window manager's, unknown until it has framed the window, and
    // FitFrameOnScreen counts it then.
    return FitRectInArea(QRect(stored.topLeft(), stored.size().expandedTo(MinimumFrameSize())),
                         area);
}

void CMainFrame::ShrinkBoardToFit(const QSize& room) {
    // A screen smaller than the whole board (a high scale factor on a small screen) gets a
    // window that fits it, and the board scrolls inside.
    CFormView* view = GetActiveView();
    const QSize excess = MinimumFrameSize() - room;
    if (view != nullptr && (excess.width() > 0 || excess.height() > 0)) {
        view->setMinimumSize(
            (view->minimumSize() - excess.expandedTo(QSize(0, 0))).expandedTo(QSize(0, 0)));
        layout()->activate();
    }
}

bool CMainFrame::event(QEvent* event) {
    // Read before the event is handled: a deferred delete ends the window in the handling.
    const QEvent::Type type = event->type();
    if (type != QEvent::Move && type != QEvent::Resize) return CFrameWnd::event(event);
    const bool handled = CFrameWnd::event(event);
    // The window manager frames the window after it is shown and moves it into the frame: the
    // first move or resize that shows a frame is when it can be fitted.
    if (!m_frameFitted && isVisible() && frameGeometry() != geometry()) {
        m_frameFitted = true;
        QTimer::singleShot(0, this, &CMainFrame::FitFrameOnScreen);
    }
    return handled;
}

void CMainFrame::FitFrameOnScreen() {
    if (!isVisible() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) return;
    const QScreen* on = screen();
    if (on == nullptr) return;
    const QRect area = on->availableGeometry();
    const QRect frame = frameGeometry();
    if (area.contains(frame)) return;
    const QSize decoration = frame.size() - size();
    ShrinkBoardToFit(area.size() - decoration);
    const QRect fitted = FitRectInArea(
        QRect(frame.topLeft(), frame.size().expandedTo(MinimumFrameSize() + decoration)), area);
    // move() places the frame's corner, resize() the size inside it.
    move(fitted.topLeft());
    resize(fitted.size() - decoration);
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
