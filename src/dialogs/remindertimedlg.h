// ReminderTimeDlg: 編集 > リマインダーの時刻, dialog 133: when on its day a task that shows only
// its date is reminded. m_minute in and, after IDOK, out: minutes after midnight.
#pragma once

#include "framework/dialog.h"

class QLineEdit;

class ReminderTimeDlg : public CDialog {
    Q_OBJECT
public:
    explicit ReminderTimeDlg(QWidget* parent = nullptr);

    int m_minute = 9 * 60;

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    // A text that is no time of day keeps the dialog open, as typed.
    void OnOK() override;

private:
    QLineEdit* m_timeEdit = nullptr;
};
