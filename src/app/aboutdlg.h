// CAboutDlg: the About box, dialog 100: the program's icon, name and version, and a line about
// what it is for.
#pragma once

#include "framework/dialog.h"

class CAboutDlg : public CDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
