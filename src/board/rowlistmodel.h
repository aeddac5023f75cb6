// RowListModel: the rows of one board list for a list view. A rebuild hands over all rows at
// once; texts are made and decoded only for the rows that are drawn. An overdue task's row is
// drawn bold and in a colour of its own, its text unchanged, and described as overdue to
// assistive technology.
#pragma once

#include <QAbstractListModel>
#include <QColor>

#include "tasks/listbuilder.h"

class RowListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Whether the row's task is overdue now (a bool).
    static constexpr int OverdueRole = Qt::UserRole + 1;
    // The text colour of an overdue row, where it stays readable on the list's background.
    static QColor OverdueColour();

    // Replaces every row in one step.
    void SetRows(RowList rows);
    const RowList& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    RowList m_rows;
};
