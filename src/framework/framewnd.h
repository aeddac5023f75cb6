// CFrameWnd: a main window that shows one view in its client area and names the view's document
// in its caption: "<application> - <document title>".
#pragma once

#include <QMainWindow>

class CDocument;
class CFormView;

class CFrameWnd : public QMainWindow {
    Q_OBJECT
public:
    explicit CFrameWnd(const QString& appTitle, QWidget* parent = nullptr);

    // The view fills the client area from now on; the frame owns it.
    void SetActiveView(CFormView* view);
    CFormView* GetActiveView() const { return m_view; }
    CDocument* GetActiveDocument() const;

    // Shows the active document's title in the caption.
    virtual void OnUpdateFrameTitle();
    // Lays the client area out again at once, so that the view fills it.
    void RecalcLayout();

private:
    QString m_appTitle;
    CFormView* m_view = nullptr;
};
