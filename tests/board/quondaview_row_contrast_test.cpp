// The board's rows under a light and a dark palette: the text the style is asked to draw on each
// row colour reads at 4.5:1 or better; the selected row keeps the palette's highlight.
#include <QProxyStyle>
#include <QStyleFactory>
#include <map>

#include "framework/readabletext.h"
#include "quondaview_fixture.h"

namespace board_test {
namespace {

// Notes the colours each list row is handed to the style with.
class RowRecorder : public QProxyStyle {
public:
    // The proxy takes ownership of the Fusion style it wraps, so the recorded colours do not
    // depend on the desktop's own style.
    RowRecorder() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    struct Row {
        QColor background, text, highlight, highlightedText;
        bool selected = false;
    };
    // A row painted twice in one pass overwrites its own entry, so the number of entries is the
    // number of rows painted.
    std::map<int, Row> rows;  // by top edge

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        // The cast gives null for an option of another type, and the element test keeps out the
        // other parts a view draws.
        if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
            item != nullptr && element == CE_ItemViewItem) {
            const QPalette& p = item->palette;
            // QStyle declares drawControl const, so the cast is what lets it record. It is valid
            // because m_recorder is not a const object.
            const_cast<RowRecorder*>(this)->rows[item->rect.top()] = {
                item->backgroundBrush.color(), p.color(QPalette::Text),
                p.color(QPalette::Highlight), p.color(QPalette::HighlightedText),
                (item->state & State_Selected) != 0};
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2a, 0x2e, 0x32));
    dark.setColor(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
    dark.setColor(QPalette::Base, QColor(0x1b, 0x1e, 0x20));
    dark.setColor(QPalette::AlternateBase, QColor(0x23, 0x26, 0x29));
    dark.setColor(QPalette::Text, QColor(0xfc, 0xfc, 0xfc));
    dark.setColor(QPalette::Button, QColor(0x31, 0x36, 0x3b));
    dark.setColor(QPalette::ButtonText, QColor(0xfc, 0xfc, 0xfc));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    dark.setColor(QPalette::HighlightedText, QColor(0xfc, 0xfc, 0xfc));
    return dark;
}

// The parameter is true for the dark palette. The constructor sets the palette before the test
// body opens the board, so the board's widgets are created under it.
class RowContrastTest : public BoardTest, public ::testing::WithParamInterface<bool> {
protected:
    RowContrastTest() : m_saved(QApplication::palette()) {
        if (GetParam()) QApplication::setPalette(DarkPalette());
    }
    ~RowContrastTest() override {
        // setStyle does not pass ownership of m_recorder, which is destroyed before the members of
        // BoardTest. The board is therefore closed first, while the style its lists use still
        // exists.
        CloseBoard();
        QApplication::setPalette(m_saved);
    }

    // The rows of list id as last painted, each painted anew.
    std::map<int, RowRecorder::Row> PaintedRows(int id) {
        CModelListBox* list = List(id);
        list->setStyle(&m_recorder);
        // One recorder serves both lists, and their rows can share a top edge. Without the
        // clearing, rows of the list painted before would be mixed in.
        m_recorder.rows.clear();
        // The grab paints the viewport at once into a pixmap, so the map is filled when it
        // returns.
        list->viewport()->grab();
        return m_recorder.rows;
    }

private:
    QPalette m_saved;
    RowRecorder m_recorder;
};

TEST_P(RowContrastTest, RowTextReadsOnEveryRowColourAndTheSelectionKeepsThePalette) {
    AddTask(*doc, TaskOf("未完了の仕事", TASK_OPEN, 0, 0, kNow, 0));
    AddTask(*doc, TaskOf("two", TASK_OPEN, 0, 0, kNow, 0));
    AddTask(*doc, TaskOf("済んだ仕事", TASK_DONE, 0, 0, kNow, kNow));
    OpenBoard();
    // Taken before any colour command runs, as the reference for the selected row at the end.
    const QPalette palette = List(IDC_OPEN_LIST)->palette();

    // The defaults first (yellow and light blue), then each colour of the table on both lists.
    std::vector<COLORREF> colours = {0, 0xFFFFFF, 0x000000, 0x808080, 0x0000FF, 0xFF0000};
    for (const COLORREF colour : colours) {
        if (colour != 0) {
            // Stands in for the colour dialog, and true means confirmed. A COLORREF has red in its
            // lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
            hooks.OnChooseColor([colour](COLORREF& chosen) {
                chosen = colour;
                return true;
            });
            view->OnOpenColor();
            view->OnDoneColor();
        }
        for (const int id : {IDC_OPEN_LIST, IDC_DONE_LIST}) {
            const auto rows = PaintedRows(id);
            // With no rows recorded, the loop below would pass without checking anything.
            ASSERT_FALSE(rows.empty()) << id;
            for (const auto& [top, row] : rows) {
                EXPECT_EQ(row.background, List(id)->GetRowBackground());
                EXPECT_GE(ContrastRatio(row.background, row.text), 4.5)
                    << "list " << id << " row at " << top << ": text "
                    << row.text.name().toStdString() << " on "
                    << row.background.name().toStdString();
            }
        }
    }

    ClickRow(IDC_OPEN_LIST, 1);
    int selected = 0;
    for (const auto& [top, row] : PaintedRows(IDC_OPEN_LIST)) {
        if (!row.selected) continue;
        ++selected;
        EXPECT_EQ(row.highlight, palette.color(QPalette::Highlight));
        EXPECT_EQ(row.highlightedText, palette.color(QPalette::HighlightedText));
    }
    // Shows that the loop did meet the selected row, and only one.
    EXPECT_EQ(selected, 1);
}

// The generator names the two runs, false giving Light and true giving Dark.
INSTANTIATE_TEST_SUITE_P(LightAndDark, RowContrastTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

}  // namespace
}  // namespace board_test
