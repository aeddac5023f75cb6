#include "framework/listbox.h"

#include <QByteArray>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "framework/codepage.h"

namespace {

// The bytes are kept beside the shown text: converting back could change them.
constexpr int kBytesRole = Qt::UserRole;
constexpr int kDataRole = Qt::UserRole + 1;

}  // namespace

CListBox::CListBox(bool sorted, QWidget* parent) : QListWidget(parent), m_sorted(sorted) {}

int CListBox::AddString(const CString& text) {
    return AddString(text, QStringFromAnsi(text));
}

int CListBox::AddString(const CString& text, const QString& shown) {
    int index = count();
    if (m_sorted) {
        // After any equal rows. std::string compares its bytes as unsigned char.
        int low = 0;
        int high = count();
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (text < GetText(middle)) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        index = low;
    }
    auto* item = new QListWidgetItem(shown);
    item->setData(kBytesRole, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    insertItem(index, item);
    return index;
}

void CListBox::ResetContent() {
    clear();
}

int CListBox::GetCount() const {
    return count();
}

CString CListBox::GetText(int index) const {
    const QListWidgetItem* row = item(index);
    if (row == nullptr) return CString();
    const QByteArray bytes = row->data(kBytesRole).toByteArray();
    return CString(bytes.constData(), static_cast<size_t>(bytes.size()));
}

void CListBox::SetItemData(int index, int data) {
    if (QListWidgetItem* row = item(index)) row->setData(kDataRole, data);
}

int CListBox::GetItemData(int index) const {
    const QListWidgetItem* row = item(index);
    return row != nullptr ? row->data(kDataRole).toInt() : 0;
}

void CListBox::DeleteString(int index) {
    delete takeItem(index);
}

int CListBox::GetCurSel() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void CListBox::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Enter on a row is the list's; without one it is the dialog's.
    if (enter && modifiers == Qt::NoModifier && GetCurSel() >= 0) {
        emit DblClk();
        event->accept();
        return;
    }
    // The keyboard's row without a selection (a row was just taken out above it): Down takes it
    // rather than passing over it.
    if (event->key() == Qt::Key_Down && modifiers == Qt::NoModifier && GetCurSel() < 0 &&
        currentItem() != nullptr) {
        currentItem()->setSelected(true);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
        // Over the row the keyboard is on, where the menu key opens it.
        const QRect rowRect = visualItemRect(currentItem());
        const QPoint at = rowRect.isValid() ? rowRect.center() : QPoint(0, 0);
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport(), &menu);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void CListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidget::mouseDoubleClickEvent(event);
    if (itemAt(event->position().toPoint()) != nullptr && GetCurSel() >= 0) emit DblClk();
}
