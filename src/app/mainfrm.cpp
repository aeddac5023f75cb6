#include "app/mainfrm.h"

#include "framework/winapp.h"

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kLeft = QStringLiteral("left");
const QString kRight = QStringLiteral("right");
const QString kTop = QStringLiteral("top");
const QString kBottom = QStringLiteral("bottom");

}  // namespace

CMainFrame::CMainFrame(QWidget* parent) : CFrameWnd(QStringLiteral("Quonda"), parent) {}

bool CMainFrame::PreCreateWindow(FrameCreateParams& params) {
    if (!CFrameWnd::PreCreateWindow(params)) return false;
    params.style = FrameStyle::kCaption | FrameStyle::kSystemMenu | FrameStyle::kSizingBorder |
                   FrameStyle::kMinimizeBox | FrameStyle::kAddToTitle;
    return true;
}

int CMainFrame::OnCreate(CCreateContext* context) {
    if (CFrameWnd::OnCreate(context) == -1) return -1;
    CWinApp* app = AfxGetApp();
    const int left = app->GetProfileInt(kSettings, kLeft, 0);
    const int right = app->GetProfileInt(kSettings, kRight, 900);
    const int top = app->GetProfileInt(kSettings, kTop, 0);
    const int bottom = app->GetProfileInt(kSettings, kBottom, 650);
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

void CMainFrame::OnDestroy() {
    const QRect rect = NormalRect();
    CWinApp* app = AfxGetApp();
    app->WriteProfileInt(kSettings, kLeft, rect.left());
    app->WriteProfileInt(kSettings, kRight, rect.left() + rect.width());
    app->WriteProfileInt(kSettings, kTop, rect.top());
    app->WriteProfileInt(kSettings, kBottom, rect.top() + rect.height());
    CFrameWnd::OnDestroy();
}
