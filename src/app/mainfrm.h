// CMainFrame: the program's main window, whose caption names the document.
#pragma once

#include <QMainWindow>

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);

    // Shows "Quonda - <title>" in the caption.
    void UpdateCaption(const QString& documentTitle);
};
