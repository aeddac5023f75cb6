/*
 * Builds the About box from its dialog resource, adding no handling.
 */
#include "app/aboutdlg.h"

#include "resource.h"

CAboutDlg::CAboutDlg(QWidget* parent) : CDialog(IDD_ABOUTBOX, parent) {}
