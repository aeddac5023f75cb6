#include "app/mainfrm.h"

CMainFrame::CMainFrame(QWidget* parent) : CFrameWnd(QStringLiteral("Quonda"), parent) {
    resize(900, 650);
}
