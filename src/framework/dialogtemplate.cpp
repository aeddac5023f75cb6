/*
 * Builds the widgets of a dialog from its numbered template. A template found by number gives
 * positions and sizes in dialog units; DialogUnits measures the dialog's font once and turns those
 * into pixels, and CreateControl uses it to make, name and place one widget per control. The font
 * has to be settled before the units are made from it, since they don't follow a later change.
 */
#include "framework/dialogtemplate.h"

#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <climits>

#include "framework/listbox.h"
#include "framework/modellistbox.h"
#include "framework/resourceicon.h"
#include "framework/resourcetables.h"

namespace {

// Rounds to the nearest whole number, halves away from zero: 5 * 6 / 4 gives (30 + 2) / 4 = 8, and
// -5 * 6 / 4 gives -8. The product is 64 bits wide so that it can't overflow; the denominator must
// be positive.
int MulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>((product >= 0 ? product + half : product - half) / denominator);
}

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
    return FindResource(RegisteredResources().dialogs, id);
}

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // 52 letters divided by 26 is twice the average width, so adding 1 and halving rounds it: 390
    // pixels give 15, then 16 / 2 = 8.
    m_baseX = (alphabet / 26 + 1) / 2;
    m_baseY = metrics.height();
}

QSize DialogUnits::MapSize(int cx, int cy) const {
    return QSize(MulDiv(cx, m_baseX, 4), MulDiv(cy, m_baseY, 8));
}

QRect DialogUnits::MapRect(int x, int y, int cx, int cy) const {
    // Position and size are rounded apart, so equal sizes stay equal wherever they stand, but
    // edges can differ by a pixel: at a base of 7, x = 3 and cx = 3 end at 5 + 5 = 10, while x = 6
    // maps to 11.
    return QRect(QPoint(MulDiv(x, m_baseX, 4), MulDiv(y, m_baseY, 8)), MapSize(cx, cy));
}

QWidget* CreateControl(const ControlTemplate& control, const DialogUnits& units, QWidget* parent) {
    // An icon's text is the number of its resource, nothing to translate.
    const QString text = control.kind == ControlKind::Icon
                             ? QString::fromUtf8(control.text)
                             : TranslatedResourceText(kDialogContext, control.text);
    const bool border = (control.style & ControlStyle::Border) != 0;
    // Every kind must set this in the switch, as the code after it uses the pointer unchecked.
    QWidget* widget = nullptr;
    switch (control.kind) {
        case ControlKind::DefPushButton:
        case ControlKind::PushButton: {
            auto* button = new QPushButton(text, parent);
            button->setDefault(control.kind == ControlKind::DefPushButton);
            widget = button;
            break;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(text, parent);
            edit->setFrame(border);
            // Qt's default limit would cut a longer text that the program puts in.
            edit->setMaxLength(INT_MAX);
            if (control.style & ControlStyle::Password) edit->setEchoMode(QLineEdit::Password);
            widget = edit;
            break;
        }
        case ControlKind::AutoCheckBox:
            widget = new QCheckBox(text, parent);
            break;
        case ControlKind::ListBox: {
            QListView* list = nullptr;
            // ModelData decides first: with it set, Sort has no effect.
            if (control.style & ControlStyle::ModelData) {
                list = new CModelListBox(parent);
            } else {
                list = new CListBox((control.style & ControlStyle::Sort) != 0, parent);
            }
            if (!border) list->setFrameShape(QFrame::NoFrame);
            list->setVerticalScrollBarPolicy((control.style & ControlStyle::VScroll)
                                                 ? Qt::ScrollBarAsNeeded
                                                 : Qt::ScrollBarAlwaysOff);
            list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            widget = list;
            break;
        }
        case ControlKind::Static: {
            auto* label = new QLabel(text, parent);
            // Otherwise QLabel would guess the format and could take text with tags in it for
            // markup.
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(
                Qt::AlignLeft |
                ((control.style & ControlStyle::CenterVertical) ? Qt::AlignVCenter : Qt::AlignTop));
            if (border) label->setFrameShape(QFrame::Box);
            widget = label;
            break;
        }
        case ControlKind::Icon: {
            auto* label = new QLabel(parent);
            // The image of the icon's size at the screen's pixel ratio, not one scaled up.
            const QIcon icon = ResourceIcon(text.toInt());
            const QSize size = units.MapSize(control.cx, control.cy);
            if (!icon.isNull()) label->setPixmap(icon.pixmap(size, label->devicePixelRatioF()));
            widget = label;
            break;
        }
    }
    // CDialog::GetDlgItem finds the control by this name.
    widget->setObjectName(QString::number(control.id));
    if (control.accessibleName != nullptr) {
        widget->setAccessibleName(TranslatedResourceText(kDialogContext, control.accessibleName));
        if (control.kind == ControlKind::Static) widget->setAccessibleDescription(text);
    }
    widget->setGeometry(units.MapRect(control.x, control.y, control.cx, control.cy));
    // CDialog::FocusFirstTabStop looks for the Tab bit, which StrongFocus has and ClickFocus
    // lacks.
    widget->setFocusPolicy((control.style & ControlStyle::TabStop) ? Qt::StrongFocus
                                                                   : Qt::ClickFocus);
    return widget;
}

void SetStaticText(QLabel* label, const QString& text) {
    label->setText(text);
    if (!label->accessibleName().isEmpty() && label->accessibleDescription() != text) {
        label->setAccessibleDescription(text);
    }
}
