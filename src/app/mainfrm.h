// CMainFrame: the program's main window. Its client area is the board; its caption names the
// document.
#pragma once

#include "framework/framewnd.h"

class CMainFrame : public CFrameWnd {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
};
