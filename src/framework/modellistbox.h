// CModelListBox: a list box whose rows a model supplies, for lists rebuilt whole and long enough
// that filling a widget row by row would show: single selection that the user cannot clear, rows
// of one height, drawn clipped rather than shortened (a row cut at the edge shows whole as its
// tooltip), on an optional row colour. A double click on a row, or Enter on the selected one,
// reports the row as chosen. The keyboard's row may stand apart from the selection: Down or
// Space on it, while nothing is selected, selects it.
#pragma once

#include <QColor>
#include <QListView>

class CModelListBox : public QListView {
    Q_OBJECT
public:
    explicit CModelListBox(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // The selected row, or -1.
    int GetCurSel() const;
    // Selects row (-1: none) without reporting a selection change, as a program's choice is
    // not the user's.
    void SetCurSel(int row);
    // Puts the keyboard's row on row (-1: none) and selects nothing: after a command that drops
    // the selection, the keys go on from where the user was.
    void SetCaretRow(int row);
    // The keyboard's row, or -1.
    int GetCaretRow() const;
    int GetCount() const;
    // Every row takes this height in pixels.
    void SetItemHeight(int height);
    int GetItemHeight() const;
    // The background of the rows, their text in whichever of the palette's text colour and its
    // black or white opposite reads better on it; the area below the last row and the selected
    // row's highlight keep the palette. An invalid colour leaves the rows on the palette.
    void SetRowBackground(const QColor& colour);
    QColor GetRowBackground() const;

signals:
    // The user changed the selection.
    void SelChange();
    // The user double-clicked a row, or pressed Enter on the selected row; the row is selected.
    void DblClk();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    class RowDelegate;
    RowDelegate* m_delegate;
    bool m_settingSelection = false;
};
