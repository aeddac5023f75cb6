/*
 * Offers m_minute as a time of day, selected so that typing replaces it, and takes the field's
 * text back through ReadTimeOfDay. m_minute changes only once that has given a value, so a refused
 * text or a cancelled dialog leaves the old time.
 */
#include "dialogs/remindertimedlg.h"

#include <QLineEdit>

#include "framework/messagebox.h"
#include "programtext.h"
#include "remind/reminderplan.h"
#include "resource.h"

ReminderTimeDlg::ReminderTimeDlg(QWidget* parent) : CDialog(IDD_REMINDER_TIME, parent) {}

void ReminderTimeDlg::DoDataExchange() {
    CDialog::DoDataExchange();
    BindControl(IDC_REMINDER_TIME, m_timeEdit);
}

bool ReminderTimeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_timeEdit->setText(TimeOfDayText(m_minute));
    m_timeEdit->setFocus();
    m_timeEdit->selectAll();
    return false;
}

void ReminderTimeDlg::OnOK() {
    const std::optional<int> minute = ReadTimeOfDay(m_timeEdit->text());
    if (!minute) {
        AfxMessageBox(ProgramText::Tr(ProgramText::kReminderTimeRefused), MessageIcon::Stop);
        m_timeEdit->setFocus();
        return;
    }
    m_minute = *minute;
    CDialog::OnOK();
}
