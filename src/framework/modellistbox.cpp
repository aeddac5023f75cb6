#include "framework/modellistbox.h"

#include <QApplication>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolTip>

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

    // The style lays a row's text out five times (its rectangles, the elision, the drawing); with
    // Japanese text each layout shapes every script run again, and that was most of painting a
    // full window at start-up. A one-line row is laid out once here and drawn where and as the
    // style draws it; anything else (a wrapped or multi-line text, an icon, a check box) goes
    // the style's own way.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (!IsPlainTextRow(opt)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QWidget* widget = opt.widget;
        const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        const QString text = opt.text;
        // The focus frame goes over the text, as the style draws it: its fill tints the text.
        // Only the row that has it asks where: the style lays the text out to answer.
        const bool focus = opt.state & QStyle::State_HasFocus;
        const QRect focusRect =
            focus ? style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &opt, widget) : QRect();
        opt.text.clear();
        opt.state &= ~QStyle::State_HasFocus;
        // Background and selection, as for any row.
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        if (!text.isEmpty()) DrawText(painter, opt, text, style, widget);
        if (focus) DrawFocusFrame(painter, opt, focusRect, style, widget);
    }

private:
    // The text on one line, laid out once, where and in the colour the style draws it.
    static void DrawText(QPainter* painter, const QStyleOptionViewItem& opt, const QString& text,
                         const QStyle* style, const QWidget* widget) {
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget)
                                   .adjusted(margin, 0, -margin, 0);
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
        QTextLayout layout(text, opt.font);
        layout.setTextOption(textOption);
        // Without the cache, ending the layout drops the shaped glyphs and drawing shapes the
        // text all over again.
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(textRect.width());
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        // Placed vertically by the text's height, as the style places it.
        const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                                 layout.boundingRect().size().toSize(), textRect);

        QPalette::ColorGroup group =
            (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active)) {
            group = QPalette::Inactive;
        }
        painter->save();
        painter->setClipRect(opt.rect);
        painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected)
                                                     ? QPalette::HighlightedText
                                                     : QPalette::Text));
        layout.draw(painter, QPointF(textRect.x(), placed.top()));
        painter->restore();
    }

    // The frame of the current row while the list has the focus, as the style draws it.
    static void DrawFocusFrame(QPainter* painter, const QStyleOptionViewItem& opt,
                               const QRect& rect, const QStyle* style, const QWidget* widget) {
        QStyleOptionFocusRect frame;
        frame.QStyleOption::operator=(opt);
        frame.rect = rect;
        frame.state |=
            QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup group =
            (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        frame.backgroundColor = opt.palette.color(
            group, (opt.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, widget);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // A row's own text colour (the model's) is kept only where it stays readable on the row;
        // elsewhere the row reads as any other.
        const QVariant own = index.data(Qt::ForegroundRole);
        const QColor ownColour = own.canConvert<QColor>() ? own.value<QColor>() : QColor();
        const QColor under =
            background.isValid() ? background : option->palette.color(QPalette::Base);
        const bool ownReadable =
            ownColour.isValid() && ContrastRatio(ownColour, under) >= kReadableContrast;
        if (ownColour.isValid() && !ownReadable) {
            const QPalette& plain =
                option->widget != nullptr ? option->widget->palette() : QApplication::palette();
            for (const QPalette::ColorGroup group :
                 {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                option->palette.setColor(group, QPalette::Text, plain.color(group, QPalette::Text));
            }
        }
        if (!background.isValid()) return;
        option->backgroundBrush = background;
        if (ownReadable) return;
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

    static bool IsPlainTextRow(const QStyleOptionViewItem& opt) {
        return !(opt.features &
                 (QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator |
                  QStyleOptionViewItem::HasDecoration)) &&
               opt.textElideMode == Qt::ElideNone && !(opt.state & QStyle::State_Editing) &&
               !opt.text.contains(QChar::LineSeparator);
    }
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
        if (!m_settingSelection) emit SelChange();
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

void CModelListBox::SetCaretRow(int row) {
    if (selectionModel() == nullptr) return;
    m_settingSelection = true;
    selectionModel()->clearSelection();
    const QModelIndex index = model()->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    if (index.isValid()) scrollTo(index);
    m_settingSelection = false;
}

int CModelListBox::GetCaretRow() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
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

void CModelListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    // The first click of the two has selected the row; the empty area below the rows chooses
    // nothing.
    if (indexAt(event->position().toPoint()).isValid() && GetCurSel() >= 0) emit DblClk();
}

void CModelListBox::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // With a modifier, Enter is some command's key, not this list's.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (GetCurSel() >= 0) emit DblClk();
        event->accept();
        return;
    }
    // The keyboard's row is where the user was, and the next row to act on: Down takes it
    // rather than passing over it, and Space takes it rather than searching for a row that
    // begins with a space (most rows do).
    const bool down = event->key() == Qt::Key_Down && GetCurSel() < 0;
    if ((down || event->key() == Qt::Key_Space) && event->modifiers() == Qt::NoModifier &&
        currentIndex().isValid()) {
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
        scrollTo(currentIndex());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

bool CModelListBox::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QRect rect = visualRect(index);
        const QString text = index.data(Qt::DisplayRole).toString();
        // As the row is drawn: the text inside the focus frame's margins, from the row's left
        // edge. The row itself is as wide as the widest row; what shows ends at the viewport's
        // edge.
        const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
        const int textEnd = rect.left() + margin + fontMetrics().horizontalAdvance(text);
        if (index.isValid() && textEnd + margin > viewport()->width()) {
            QToolTip::showText(help->globalPos(), text, viewport(), rect);
            return true;
        }
        // A row that shows whole, or no row: the list's own tooltip, as any widget shows it
        // (the item view would show the row's, and there is none).
        return QAbstractScrollArea::viewportEvent(event);
    }
    return QListView::viewportEvent(event);
}
