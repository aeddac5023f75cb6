// The list box draws its rows' text itself, laid out once, to start up faster: every row must
// come out pixel for pixel as the style's own drawing of the same row.
#include "framework/modellistbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <memory>

#include "framework/readabletext.h"

namespace {

// The reference: Qt's item delegate, handed the same row colours the list box uses.
class StyleDrawnRows : public QStyledItemDelegate {
public:
    StyleDrawnRows(QColor background, int height) : m_background(background), m_height(height) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (m_height > 0) size.setHeight(m_height);
        return size;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!m_background.isValid()) return;
        option->backgroundBrush = m_background;
        for (const QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            option->palette.setColor(
                group, QPalette::Text,
                ReadableTextColour(m_background, option->palette.color(group, QPalette::Text)));
        }
    }

private:
    QColor m_background;
    int m_height;
};

struct PaintCase {
    const char* name;
    QColor background;  // invalid: the palette's
    int rowHeight;      // 0: the font's
    bool enabled;
};

const QStringList kTexts = {
    QStringLiteral("25/10/ 9  9:43タスク番号 5 の買い物と連絡"),
    QStringLiteral("   先頭に空白、末尾にも空白   "),
    QStringLiteral("Plain ASCII with (brackets) and 123"),
    QString(),
    QStringLiteral("とても長い行はリストの幅を越えて右端で切れるだけで、省略記号は付かない。"
                   "とても長い行はリストの幅を越えて右端で切れるだけ"),
    QStringLiteral("二行に\nなる文字"),
    QStringLiteral("עברית and العربية mixed with 日本語"),
    QStringLiteral("①②③ ＡＢＣ ｱｲｳ 〜～"),
};

void PrintTo(const PaintCase& c, std::ostream* os) {
    *os << c.name;
}

class ModelListBoxPaintTest : public ::testing::TestWithParam<PaintCase> {};

QImage Rows(CModelListBox& list) {
    list.resize(260, 200);
    list.show();
    return list.viewport()->grab().toImage();
}

TEST_P(ModelListBoxPaintTest, RowsLookAsTheStyleDrawsThem) {
    const PaintCase& c = GetParam();
    QStringListModel model(kTexts);
    const QFont font(QStringLiteral("IPAMincho"), 12);

    auto paint = [&](bool reference, int selected) {
        CModelListBox list;
        list.setFont(font);
        list.setModel(&model);
        list.SetRowBackground(c.background);
        if (c.rowHeight > 0) list.SetItemHeight(c.rowHeight);
        if (reference) {
            list.setItemDelegate(new StyleDrawnRows(c.background, c.rowHeight));
        }
        list.setEnabled(c.enabled);
        list.SetCurSel(selected);
        if (selected >= 0) list.setFocus();
        return Rows(list);
    };
    for (const int selected : {-1, 0, 4}) {
        const QImage ours = paint(false, selected);
        const QImage style = paint(true, selected);
        ASSERT_EQ(ours.size(), style.size());
        EXPECT_TRUE(ours == style) << c.name << ", selected row " << selected;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ModelListBoxPaintTest,
    ::testing::Values(PaintCase{"palette", QColor(), 0, true},
                      PaintCase{"yellow rows", QColor(255, 255, 64), 0, true},
                      PaintCase{"black rows", QColor(Qt::black), 0, true},
                      PaintCase{"tall rows", QColor(200, 200, 255), 40, true},
                      PaintCase{"rows lower than their text", QColor(Qt::white), 9, true},
                      PaintCase{"disabled", QColor(255, 255, 64), 0, false}),
    [](const ::testing::TestParamInfo<PaintCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (ch == ' ') ch = '_';
        }
        return name;
    });

}  // namespace
