#include "board/rowlistmodel.h"

#include <QFont>

#include "framework/ctime.h"
#include "programtext.h"

void RowListModel::SetRows(RowList rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int RowListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.Size());
}

QColor RowListModel::OverdueColour() {
    return QColor(0xB0, 0x00, 0x00);
}

QVariant RowListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<size_t>(index.row()) >= m_rows.Size()) return QVariant();
    const auto row = static_cast<size_t>(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return m_rows.Shown(row);
        case OverdueRole:
        case Qt::FontRole:
        case Qt::ForegroundRole:
        case Qt::AccessibleDescriptionRole: {
            // Asked when the row is drawn, so a row that became overdue since the last rebuild
            // shows it at its next repaint.
            const bool overdue = m_rows.Overdue(row, CTime::GetCurrentTime().GetTime());
            if (role == OverdueRole) return overdue;
            if (!overdue) return QVariant();
            if (role == Qt::ForegroundRole) return OverdueColour();
            // Said, not only shown: the colour and the weight reach no screen reader.
            if (role == Qt::AccessibleDescriptionRole)
                return ProgramText::Tr(ProgramText::kOverdueRow);
            // Only the weight: the list's own face and size stay.
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        default:
            return QVariant();
    }
}
