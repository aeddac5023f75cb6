// The list box draws its rows' text itself, laid out once, to start up faster: every row must
// come out pixel for pixel as the style's own drawing of the same row.
#include "framework/modellistbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTest>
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

// The rows drawn at device pixel ratio 2, as on a screen of high density.
QImage RowsAtRatio2(CModelListBox& list) {
    QImage image(list.viewport()->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    list.viewport()->render(&image);
    return image;
}

// A list as the board shows one, on a row colour, with its first row selected.
void ShowRows(CModelListBox& list, QAbstractItemModel& model, bool reference) {
    const QColor background(200, 200, 255);
    list.setFont(QFont(QStringLiteral("IPAMincho"), 12));
    list.setModel(&model);
    list.SetRowBackground(background);
    if (reference) list.setItemDelegate(new StyleDrawnRows(background, 0));
    list.SetCurSel(0);
    list.resize(260, 200);
    list.show();
}

class ModelListBoxPalette : public ::testing::Test {
protected:
    ModelListBoxPalette() {
        m_window.resize(540, 220);
        m_window.show();
    }
    ~ModelListBoxPalette() override { SetPalette(m_saved); }

    // Whatever the list box's own drawing has kept from before, it must draw as the style draws
    // a list made now, beside it in the same window. A list draws its rows in the active colours
    // only while it has the focus, in the active window: each is drawn with the focus in turn.
    void ExpectDrawnAsTheStyleDraws(CModelListBox& ours, const char* when) {
        QStringListModel model(kTexts);
        auto reference = std::make_unique<CModelListBox>(&m_window);
        reference->move(270, 0);
        ShowRows(*reference, model, true);
        ours.setFocus();
        const QImage drawn = RowsAtRatio2(ours);
        reference->setFocus();
        EXPECT_TRUE(drawn == RowsAtRatio2(*reference)) << when;
        ours.setFocus();
    }
    // As a desktop's change of scheme does: the widgets take it from the event loop.
    static void SetPalette(const QPalette& palette) {
        QApplication::setPalette(palette);
        QCoreApplication::processEvents();
    }
    // Makes this window, or another one, the active window, for real.
    void Activate(bool ours) {
        QWidget* window = ours ? &m_window : &m_other;
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_EQ(m_window.isActiveWindow(), ours);
    }

    const QPalette m_saved = QApplication::palette();
    QWidget m_window;  // the list and its reference, so that both are active or inactive alike
    QWidget m_other;
};

// Schemes in the colours of a desktop's own: text that is neither black nor white, so that the
// colour a row's text takes on the row colour depends on the scheme.
QPalette Scheme(bool dark) {
    QPalette palette(dark ? QColor(0x2a, 0x2e, 0x32) : QColor(0xef, 0xf0, 0xf1));
    palette.setColor(QPalette::Base, dark ? QColor(0x1b, 0x1e, 0x20) : QColor(0xfc, 0xfc, 0xfc));
    palette.setColor(QPalette::Text, dark ? QColor(0xfc, 0xfc, 0xfc) : QColor(0x23, 0x26, 0x29));
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    palette.setColor(QPalette::HighlightedText, QColor(0xfc, 0xfc, 0xfc));
    return palette;
}

// The desktop switching from a light to a dark scheme and back while the program runs: the
// rows' text follows each time.
TEST_F(ModelListBoxPalette, APaletteChangeRenewsTheRowText) {
    SetPalette(Scheme(false));
    QStringListModel model(kTexts);
    CModelListBox list(&m_window);
    ShowRows(list, model, false);
    Activate(true);
    ExpectDrawnAsTheStyleDraws(list, "light");
    const QImage light = RowsAtRatio2(list);
    SetPalette(Scheme(true));
    ExpectDrawnAsTheStyleDraws(list, "dark");
    EXPECT_FALSE(RowsAtRatio2(list) == light) << "the schemes draw the rows alike";
    SetPalette(Scheme(false));
    ExpectDrawnAsTheStyleDraws(list, "light again");
}

// The rows of a window that is not the active one take the palette's inactive colours, as
// the style draws every other widget of that window.
TEST_F(ModelListBoxPalette, RowsOfAnInactiveWindowUseTheInactiveColours) {
    QPalette palette = Scheme(false);
    palette.setColor(QPalette::Inactive, QPalette::Text, QColor(0x80, 0x00, 0x00));
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x60, 0x60, 0x60));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(0xff, 0xff, 0x80));
    SetPalette(palette);
    QStringListModel model(kTexts);
    CModelListBox list(&m_window);
    ShowRows(list, model, false);
    Activate(true);
    list.setFocus();
    const QImage active = RowsAtRatio2(list);
    Activate(false);
    ExpectDrawnAsTheStyleDraws(list, "inactive");
    EXPECT_FALSE(RowsAtRatio2(list) == active) << "the colour groups draw the rows alike";
}

}  // namespace
