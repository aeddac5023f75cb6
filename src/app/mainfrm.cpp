#include "app/mainfrm.h"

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
    move(left, top);
    resize(right - left, bottom - top);
    update();
    return 0;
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
