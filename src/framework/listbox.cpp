#include "framework/listbox.h"

#include <QByteArray>

#include "framework/codepage.h"

namespace {

// The bytes are kept beside the shown text: converting back could change them.
constexpr int kBytesRole = Qt::UserRole;
constexpr int kDataRole = Qt::UserRole + 1;

}  // namespace

CListBox::CListBox(bool sorted, QWidget* parent) : QListWidget(parent), m_sorted(sorted) {}

int CListBox::AddString(const CString& text) {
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
    auto* item = new QListWidgetItem(QStringFromAnsi(text));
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
