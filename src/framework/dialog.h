// CDialog: a modal dialog built from a numbered template. The buttons IDOK and IDCANCEL, the
// Enter key, the Escape key and the close box end it through OnOK and OnCancel.
#pragma once

#include <QDialog>

#include "framework/messagebox.h"

class CDialog : public QDialog {
    Q_OBJECT
public:
    // parent owns the dialog: whoever opens it names the window it belongs to.
    explicit CDialog(int templateId, QWidget* parent = nullptr);

    // Initialises the dialog and runs it modally, through the framework's modal hook when one
    // is installed; returns the result given to EndDialog (IDOK, IDCANCEL).
    int DoModal();

    // The control numbered id, or null.
    QWidget* GetDlgItem(int id) const;

    void EndDialog(int result);

protected:
    // Binds control members to their controls; values move in OnInitDialog and OnOK.
    virtual void DoDataExchange() {}
    // Runs the data exchange. True puts the focus into the first control with a tab stop; a
    // dialog that places the focus itself returns false.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    template <class Control>
    void BindControl(int id, Control*& member) {
        member = qobject_cast<Control*>(GetDlgItem(id));
        Q_ASSERT(member != nullptr);
    }

    void accept() override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool HasDefaultButton() const;
    void FocusFirstTabStop();
    void KeepPlacedFocusPlain();
    bool eventFilter(QObject* watched, QEvent* event) override;
};
