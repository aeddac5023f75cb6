#include "board/rowlistmodel.h"

#include "framework/codepage.h"

void RowListModel::SetRows(RowList rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int RowListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.Size());
}

QVariant RowListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() ||
        static_cast<size_t>(index.row()) >= m_rows.Size()) {
        return QVariant();
    }
    return m_rows.Shown(static_cast<size_t>(index.row()));
}
