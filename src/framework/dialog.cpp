#include "framework/dialog.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QPushButton>

#include "framework/dialogtemplate.h"
#include "framework/fonts.h"
#include "framework/hooks.h"
#include "framework/messagebox.h"
#include "framework/resourcetables.h"

namespace {

// A caption with a close box and a frame that does not resize.
constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowCloseButtonHint;

}  // namespace

CDialog::CDialog(int templateId, QWidget* parent) : QDialog(parent, kDialogFlags) {
    const DialogTemplate* dialog = FindDialogTemplate(templateId);
    Q_ASSERT(dialog != nullptr);
    if (dialog == nullptr) return;

    setWindowTitle(TranslatedResourceText(kDialogContext, dialog->caption));
    setFont(TemplateFont(dialog->fontFace, dialog->fontPointSize));
    const DialogUnits units(font());
    setFixedSize(units.MapSize(dialog->cx, dialog->cy));
    for (const ControlTemplate& control : dialog->controls) CreateControl(control, units, this);

    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDOK))) {
        connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    }
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(IDCANCEL))) {
        connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    }
}

int CDialog::DoModal() {
    setResult(0);
    if (OnInitDialog()) {
        FocusFirstTabStop();
    } else {
        KeepPlacedFocusPlain();
    }
    if (const auto& showModal = FrameworkHooks().showModal) return showModal(*this);
    return exec();
}

QWidget* CDialog::GetDlgItem(int id) const {
    return findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CDialog::EndDialog(int result) {
    done(result);
}

bool CDialog::OnInitDialog() {
    DoDataExchange();
    return true;
}

void CDialog::OnOK() {
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::accept() {
    OnOK();
}

void CDialog::reject() {
    OnCancel();
}

void CDialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Enter stands for OK even where no button is there to be pressed.
    if (enter && plain && !HasDefaultButton()) {
        OnOK();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CDialog::HasDefaultButton() const {
    for (const QPushButton* button : findChildren<QPushButton*>()) {
        if (button->isDefault() && button->isVisibleTo(this)) return true;
    }
    return false;
}

// Qt hands the remembered focus widget its focus as if tabbed into when the window first
// shows, and a line edit then selects all its text. A focus placed by OnInitDialog is a plain
// one: the caret stays where the text left it, and typing adds to the text.
void CDialog::KeepPlacedFocusPlain() {
    if (QWidget* placed = focusWidget()) placed->installEventFilter(this);
}

bool CDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        watched->removeEventFilter(this);
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason) {
            QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
            QApplication::sendEvent(watched, &plain);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CDialog::FocusFirstTabStop() {
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(this)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}
