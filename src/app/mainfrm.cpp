#include "app/mainfrm.h"

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    resize(800, 600);
}

void CMainFrame::UpdateCaption(const QString& documentTitle) {
    setWindowTitle(QStringLiteral("Quonda - ") + documentTitle);
}
