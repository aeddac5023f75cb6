// RowListModel: the rows of one board list for a list view. A rebuild hands over all rows at
// once; texts are made and decoded only for the rows that are drawn.
#pragma once

#include <QAbstractListModel>

#include "tasks/listbuilder.h"

class RowListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces every row in one step.
    void SetRows(RowList rows);
    const RowList& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    RowList m_rows;
};
