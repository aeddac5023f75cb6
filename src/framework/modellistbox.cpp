#include "framework/modellistbox.h"

#include <QItemSelectionModel>
#include <QStyledItemDelegate>

#include "framework/readabletext.h"

class CModelListBox::RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    int height = 0;  // 0: the font's
    QColor background;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (height > 0) size.setHeight(height);
        return size;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!background.isValid()) return;
        option->backgroundBrush = background;
        // The selected row is drawn in the highlight colours and keeps them.
        for (const QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            option->palette.setColor(group, QPalette::Text,
                                     TextOn(group, option->palette.color(group, QPalette::Text)));
        }
    }

private:
    // Every row of a list asks with the same colours; each group's answer is kept for the next.
    struct Answer {
        QColor background, paletteText, text;
    };
    QColor TextOn(QPalette::ColorGroup group, const QColor& paletteText) const {
        Answer& kept = m_answers[group];
        if (kept.background != background || kept.paletteText != paletteText) {
            kept = {background, paletteText, ReadableTextColour(background, paletteText)};
        }
        return kept.text;
    }
    mutable Answer m_answers[QPalette::NColorGroups];
};

CModelListBox::CModelListBox(QWidget* parent)
    : QListView(parent), m_delegate(new RowDelegate(this)) {
    setItemDelegate(m_delegate);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CModelListBox::setModel(QAbstractItemModel* model) {
    QListView::setModel(model);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_settingSelection) emit selChange();
    });
}

int CModelListBox::GetCurSel() const {
    if (selectionModel() == nullptr) return -1;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void CModelListBox::SetCurSel(int row) {
    if (selectionModel() == nullptr) return;
    m_settingSelection = true;
    const QModelIndex index = model()->index(row, 0);
    if (index.isValid()) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    } else {
        selectionModel()->clear();
    }
    m_settingSelection = false;
}

int CModelListBox::GetCount() const {
    return model() != nullptr ? model()->rowCount() : 0;
}

void CModelListBox::SetItemHeight(int height) {
    if (m_delegate->height == height) return;
    m_delegate->height = height;
    // Rows of one height are measured once; measure them again.
    doItemsLayout();
}

int CModelListBox::GetItemHeight() const {
    if (model() == nullptr || model()->rowCount() == 0) return m_delegate->height;
    return sizeHintForRow(0);
}

void CModelListBox::SetRowBackground(const QColor& colour) {
    m_delegate->background = colour;
    viewport()->update();
}

QColor CModelListBox::GetRowBackground() const {
    return m_delegate->background;
}

// A click picks a row and nothing clears the selection: no toggling, no click into the empty
// area below the rows.
QItemSelectionModel::SelectionFlags CModelListBox::selectionCommand(const QModelIndex& index,
                                                                    const QEvent*) const {
    if (!index.isValid()) return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect;
}
