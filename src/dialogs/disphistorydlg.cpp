#include "dialogs/disphistorydlg.h"

#include "dialogs/excludedrows.h"
#include "framework/listbox.h"
#include "resource.h"

CDispHistoryDlg::CDispHistoryDlg(QWidget* pView, const CQuondaDoc& document)
    : CDialog(IDD_EXCLUDED_ITEMS, pView), m_pView(pView), m_document(document) {}

void CDispHistoryDlg::DoDataExchange() {
    CDialog::DoDataExchange();
    BindControl(IDC_EXCLUDED_LIST, m_excludedList);
}

bool CDispHistoryDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_excludedList->ResetContent();
    for (const CString& row : BuildExcludedRows(m_document)) m_excludedList->AddString(row);
    return true;
}
