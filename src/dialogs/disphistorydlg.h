// CDispHistoryDlg: the list of the excluded tasks, each headed by its item date, in the order of
// a sorted list. A double click, Enter or the context menu's 戻す on a row hands that task to the
// board to bring back, and the row leaves the list; the dialog itself changes no task.
#pragma once

#include <functional>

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
    // Brings the excluded task of slot back; without it the list only shows.
    std::function<void(int slot)> m_onBringBack;

    // The row's task brought back and its row taken out of the list.
    void OnBringBack(int row);

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;

private:
    const CQuondaDoc& m_document;
};
