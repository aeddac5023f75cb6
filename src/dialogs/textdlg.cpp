#include "dialogs/textdlg.h"

#include <QCheckBox>
#include <QLineEdit>

#include "framework/codepage.h"
#include "framework/messagebox.h"
#include "programtext.h"
#include "resource.h"
#include "store/wholetext.h"
#include "tasks/datetimetext.h"
#include "tasks/itemtext.h"

CTextDlg::CTextDlg(QWidget* parent) : CDialog(IDD_TEXT_EDITOR, parent) {}

void CTextDlg::DoDataExchange() {
    CDialog::DoDataExchange();
    BindControl(IDC_ITEM_TEXT, m_textEdit);
    BindControl(IDC_ITEM_TIME, m_timeEdit);
    BindControl(IDC_SHOW_TIME, m_showTimeCheck);
    BindControl(IDC_MARK, m_markCheck);
}

bool CTextDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_showTimeCheck->setChecked(m_showTime != 0);
    m_timeEdit->setText(QStringFromAnsi(FormatDateTimeText(m_time)));
    m_textEdit->setText(ShownText(m_text, m_wholeText));
    m_markCheck->setChecked(m_mark != 0);
    m_textEdit->setFocus();
    return false;
}

void CTextDlg::OnOK() {
    const std::optional<CTime> time = ReadDateTimeText(AnsiFromQString(m_timeEdit->text()));
    if (!time) {
        AfxMessageBox(ProgramText::Tr(ProgramText::kDateTimeRefused), MessageIcon::Stop);
        return;
    }
    const ItemTextReading text = ReadItemText(
        m_textEdit->text(), WholeTextHolds(m_text, m_wholeText) ? m_wholeText : QString());
    if (!text.text) {
        AfxMessageBox(text.refusal, MessageIcon::Stop);
        m_textEdit->setFocus();
        return;
    }
    m_time = *time;
    m_showTime = m_showTimeCheck->isChecked() ? 1 : 0;
    m_text = *text.text;
    m_wholeText = text.wholeText;
    m_mark = m_markCheck->isChecked() ? 1 : 0;
    CDialog::OnOK();
}

std::optional<Task> EditInTextDlg(QWidget* parent, const Task& initial) {
    CTextDlg dlg(parent);
    dlg.m_text = initial.text;
    dlg.m_wholeText = initial.wholeText;
    dlg.m_time = initial.time;
    dlg.m_showTime = initial.showTime;
    dlg.m_mark = initial.mark;
    if (dlg.DoModal() != IDOK) return std::nullopt;
    Task confirmed = initial;
    confirmed.text = dlg.m_text;
    confirmed.wholeText = dlg.m_wholeText;
    confirmed.time = dlg.m_time;
    confirmed.showTime = dlg.m_showTime;
    confirmed.mark = dlg.m_mark;
    return confirmed;
}
