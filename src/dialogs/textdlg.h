// CTextDlg: the item editor. The caller fills the value members and shows the dialog; after
// IDOK they hold what the user confirmed, after IDCANCEL what the caller put in. The 期限 box
// says whether the date is a due date; it follows the date (a changed date is due) until the
// user ticks or unticks it.
#pragma once

#include <optional>

#include "framework/cstring.h"
#include "framework/ctime.h"
#include "framework/dialog.h"
#include "tasks/boardcommands.h"

class QCheckBox;
class QLineEdit;

class CTextDlg : public CDialog {
    Q_OBJECT
public:
    explicit CTextDlg(QWidget* parent = nullptr);

    int m_showTime = 0;
    CTime m_time;
    CString m_text;
    // m_text whole where the ledger keeps it so; the editor shows it and accepts its characters.
    QString m_wholeText;
    int m_mark = 0;
    int m_due = 0;

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    // Refuses a date-time text that gives no valid time, an empty text and one that code page
    // 932 cannot hold: the dialog stays open, as typed, and no member changes.
    void OnOK() override;

private:
    QLineEdit* m_textEdit = nullptr;
    QLineEdit* m_timeEdit = nullptr;
    QCheckBox* m_showTimeCheck = nullptr;
    QCheckBox* m_markCheck = nullptr;
    QCheckBox* m_dueCheck = nullptr;
    bool m_dueChosen = false;  // the user ticked or unticked 期限: the date no longer decides
    QMetaObject::Connection m_dueClicked;
    QMetaObject::Connection m_timeTyped;
};

// The item editor shown once over parent, filled from initial: the values the user confirmed
// (the due flag in ledger.due, the rest of initial kept), or nothing when the user cancelled.
std::optional<Task> EditInTextDlg(QWidget* parent, const Task& initial);
