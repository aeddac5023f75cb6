/*
 * Edits one task's text, date and flags: OnInitDialog fills the controls from the value members,
 * and OnOK writes them back once both the date and the text have been accepted. In between, each
 * change of the date field sets the due box anew, until a click on the box sets m_dueChosen.
 * EditInTextDlg wraps one such showing for a Task.
 */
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
    BindControl(IDC_DUE, m_dueCheck);
}

bool CTextDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_showTimeCheck->setChecked(m_showTime != 0);
    m_timeEdit->setText(QStringFromAnsi(FormatDateTimeText(m_time)));
    m_textEdit->setText(ShownText(m_text, m_wholeText));
    m_markCheck->setChecked(m_mark != 0);
    // After the date: on a second showing the earlier textChanged connection is still live when
    // the date is filled in, and may have changed the box.
    m_dueCheck->setChecked(m_due != 0);
    m_dueChosen = false;
    // Shown again, the dialog follows its date afresh, once.
    disconnect(m_dueClicked);
    disconnect(m_timeTyped);
    // clicked comes from the user and not from setChecked, so the handler below can set the box
    // without ending its own say.
    m_dueClicked = connect(m_dueCheck, &QCheckBox::clicked, this, [this] { m_dueChosen = true; });
    m_timeTyped = connect(m_timeEdit, &QLineEdit::textChanged, this, [this](const QString& typed) {
        if (m_dueChosen) return;
        // A date the user gives is a due date; typed back to what it was, it is what it was.
        Task shown;
        shown.time = m_time;
        Task given = shown;
        given.ledger.due = m_due != 0;
        // A half-typed date that cannot be read leaves given.time as it was, so it counts as an
        // unchanged date.
        const std::optional<CTime> time = ReadDateTimeText(AnsiFromQString(typed));
        if (time) given.time = *time;
        m_dueCheck->setChecked(GivesDueDate(shown, given));
    });
    m_textEdit->setFocus();
    return false;
}

void CTextDlg::OnOK() {
    const std::optional<CTime> time = ReadDateTimeText(AnsiFromQString(m_timeEdit->text()));
    if (!time) {
        AfxMessageBox(ProgramText::Tr(ProgramText::kDateTimeRefused), MessageIcon::Stop);
        return;
    }
    // The stored whole text is passed on only while it still belongs to m_text; otherwise the
    // reading starts without one.
    const ItemTextReading text = ReadItemText(
        m_textEdit->text(), WholeTextHolds(m_text, m_wholeText) ? m_wholeText : QString());
    if (!text.text) {
        AfxMessageBox(text.refusal, MessageIcon::Stop);
        m_textEdit->setFocus();
        return;
    }
    m_time = *time;
    // A box knows only on and off: a member that came in as 2 is shown ticked and goes out as 1.
    m_showTime = m_showTimeCheck->isChecked() ? 1 : 0;
    m_text = *text.text;
    m_wholeText = text.wholeText;
    m_mark = m_markCheck->isChecked() ? 1 : 0;
    m_due = m_dueCheck->isChecked() ? 1 : 0;
    CDialog::OnOK();
}

std::optional<Task> EditInTextDlg(QWidget* parent, const Task& initial) {
    CTextDlg dlg(parent);
    dlg.m_text = initial.text;
    dlg.m_wholeText = initial.wholeText;
    dlg.m_time = initial.time;
    dlg.m_showTime = initial.showTime;
    dlg.m_mark = initial.mark;
    dlg.m_due = initial.ledger.due ? 1 : 0;
    if (dlg.DoModal() != IDOK) return std::nullopt;
    Task confirmed = initial;
    confirmed.text = dlg.m_text;
    confirmed.wholeText = dlg.m_wholeText;
    confirmed.time = dlg.m_time;
    confirmed.showTime = dlg.m_showTime;
    confirmed.mark = dlg.m_mark;
    confirmed.ledger.due = dlg.m_due != 0;
    return confirmed;
}
