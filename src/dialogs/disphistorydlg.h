// CDispHistoryDlg: the read-only list of the excluded tasks, each headed by its item date, in
// the order of a sorted list. It changes nothing.
#pragma once

#include "framework/dialog.h"

class CListBox;
class CQuondaDoc;

class CDispHistoryDlg : public CDialog {
    Q_OBJECT
public:
    // pView: the window that opens the dialog and owns it; document: the task table it lists.
    CDispHistoryDlg(QWidget* pView, const CQuondaDoc& document);

    QWidget* m_pView;
    CListBox* m_excludedList = nullptr;

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;

private:
    const CQuondaDoc& m_document;
};
