#include "dialogs/disphistorydlg.h"

#include <QAction>

#include "framework/listbox.h"
#include "programtext.h"
#include "resource.h"
#include "tasks/excludedrows.h"
#include "tasks/rowprefix.h"

CDispHistoryDlg::CDispHistoryDlg(QWidget* pView, const CQuondaDoc& document)
    : CDialog(IDD_EXCLUDED_ITEMS, pView), m_pView(pView), m_document(document) {
    auto* list = qobject_cast<CListBox*>(GetDlgItem(IDC_EXCLUDED_LIST));
    connect(list, &CListBox::DblClk, this, [this, list] { OnBringBack(list->GetCurSel()); });
    list->setToolTip(ProgramText::Tr(ProgramText::kExcludedListTip));
    // The right button selects the row it is pressed on, then shows the list's actions.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* bringBack = new QAction(ProgramText::Tr(ProgramText::kBringBackItem), list);
    bringBack->setObjectName(QStringLiteral("bringBack"));
    list->addAction(bringBack);
    connect(bringBack, &QAction::triggered, this,
            [this, list] { OnBringBack(list->currentRow()); });
}

void CDispHistoryDlg::DoDataExchange() {
    CDialog::DoDataExchange();
    BindControl(IDC_EXCLUDED_LIST, m_excludedList);
}

bool CDispHistoryDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_excludedList->ResetContent();
    const std::vector<CString> rows = BuildExcludedRows(m_document);
    const std::vector<int> rowSlots = ExcludedRowSlots(m_document);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row =
            m_excludedList->AddString(rows[i], ShownRow(m_document, rowSlots[i], rows[i]));
        m_excludedList->SetItemData(row, rowSlots[i]);
    }
    return true;
}

void CDispHistoryDlg::OnBringBack(int row) {
    if (!m_onBringBack || row < 0 || row >= m_excludedList->GetCount()) return;
    const int slot = m_excludedList->GetItemData(row);
    m_excludedList->DeleteString(row);
    // As on the board after a command: nothing selected, the keyboard on the row that follows,
    // so that one Enter too many brings nothing more back.
    m_excludedList->clearSelection();
    m_onBringBack(slot);
}
