#include "framework/framewnd.h"

#include <QLayout>

#include "framework/document.h"
#include "framework/formview.h"

CFrameWnd::CFrameWnd(const QString& appTitle, QWidget* parent)
    : QMainWindow(parent), m_appTitle(appTitle) {
    setWindowTitle(m_appTitle);
}

void CFrameWnd::SetActiveView(CFormView* view) {
    m_view = view;
    setCentralWidget(view);
}

CDocument* CFrameWnd::GetActiveDocument() const {
    return m_view != nullptr ? m_view->GetDocument() : nullptr;
}

void CFrameWnd::OnUpdateFrameTitle() {
    const CDocument* document = GetActiveDocument();
    setWindowTitle(document != nullptr ? m_appTitle + QStringLiteral(" - ") + document->GetTitle()
                                       : m_appTitle);
}

void CFrameWnd::RecalcLayout() {
    if (layout() != nullptr) layout()->activate();
}
