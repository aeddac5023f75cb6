// The board's window: its controls, layout, clock, list colours, stored settings and the reopening
// of the last file.
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <iterator>

#include "framework/dialogtemplate.h"
#include "quondaview_fixture.h"
#include "support/platform.h"

namespace board_test {
namespace {

using ::testing::ElementsAre;

// Tests that need stored values call Store before OpenBoard, because the board reads its settings
// as it is created.
class BoardWindowTest : public BoardTest {
protected:
    // Stores values for the board to read at its creation.
    void Store(const QString& section, const QString& name, const QVariant& value) {
        // Uses the same organisation and application names as the board's own store. The object is
        // destroyed on return, which writes the value out before the board reads it.
        QSettings stored(kOrganisation, kApplication);
        stored.setValue(section + '/' + name, value);
    }
    // The rectangle is relative to the control's parent, so scrolling the form does not change it.
    QRect Geometry(int id) const { return view->GetDlgItem(id)->geometry(); }
};

TEST_F(BoardWindowTest, FormHasItsTwentyFiveControlsInTabOrder) {
    OpenBoard();
    struct Control {
        ControlSymbol id;
        const char* kind;
        const char* text;
    };
    // In the order of the ids, which is not the tab order checked at the end of this test.
    const Control controls[] = {
        {CONTROL_SYMBOL(IDC_OPEN_LIST), "CModelListBox", ""},
        {CONTROL_SYMBOL(IDC_DONE_LIST), "CModelListBox", ""},
        {CONTROL_SYMBOL(IDC_ADD), "QPushButton", "追加"},
        {CONTROL_SYMBOL(IDC_FINISH), "QPushButton", "終了"},
        {CONTROL_SYMBOL(IDC_EXCLUDE), "QPushButton", "排除"},
        {CONTROL_SYMBOL(IDC_CLOCK), "QLabel", " 時刻 2024/01/01 12:34:35"},
        {CONTROL_SYMBOL(IDC_EDIT_ITEM), "QPushButton", "訂正"},
        {CONTROL_SYMBOL(IDC_UP), "QPushButton", "上へ"},
        {CONTROL_SYMBOL(IDC_DOWN), "QPushButton", "下へ"},
        {CONTROL_SYMBOL(IDC_RESTORE), "QPushButton", "戻す"},
        {CONTROL_SYMBOL(IDC_RELEASE), "QPushButton", "解除"},
        {CONTROL_SYMBOL(IDC_EXCLUDED_LIST_BUTTON), "QPushButton", "排除リスト"},
        {CONTROL_SYMBOL(IDC_FILTER_CHECK1), "QCheckBox", ""},
        {CONTROL_SYMBOL(IDC_FILTER_EDIT1), "QLineEdit", ""},
        {CONTROL_SYMBOL(IDC_FILTER_CHECK2), "QCheckBox", ""},
        {CONTROL_SYMBOL(IDC_FILTER_EDIT2), "QLineEdit", ""},
        {CONTROL_SYMBOL(IDC_FILTER_CHECK3), "QCheckBox", ""},
        {CONTROL_SYMBOL(IDC_FILTER_EDIT3), "QLineEdit", ""},
        {CONTROL_SYMBOL(IDC_FILTER_LABEL), "QLabel", "フィルター"},
        {CONTROL_SYMBOL(IDC_FILTER_CHECK4), "QCheckBox", ""},
        {CONTROL_SYMBOL(IDC_FILTER_EDIT4), "QLineEdit", ""},
        {CONTROL_SYMBOL(IDC_FILTER_CHECK5), "QCheckBox", ""},
        {CONTROL_SYMBOL(IDC_FILTER_EDIT5), "QLineEdit", ""},
        {CONTROL_SYMBOL(IDC_FILTER_CHECK6), "QCheckBox", ""},
        {CONTROL_SYMBOL(IDC_FILTER_EDIT6), "QLineEdit", ""},
    };
    // The form's numbers as written in resource.h; the checks below rely on them.
    for (int i = 0; i < int(std::size(controls)); ++i) {
        // Entry i must have the id 1000 + i. IDC_CLOCK, at index 5, is thus 1005, and other tests
        // in this suite use such bare numbers.
        ASSERT_EQ(controls[i].id.id, 1000 + i) << controls[i].id.symbol;
    }
    std::vector<ControlSymbol> symbols;
    for (const Control& c : controls) {
        symbols.push_back(c.id);
        QWidget* w = view->GetDlgItem(c.id.id);
        ASSERT_NE(w, nullptr) << c.id.symbol;
        // The meta-object gives the name of the actual class, so a plain list view in place of a
        // CModelListBox fails here.
        EXPECT_STREQ(w->metaObject()->className(), c.kind) << c.id.symbol;
        // Stays empty for the two lists, which are none of the three kinds below and have "" in
        // the table.
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
        if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
        if (auto* edit = qobject_cast<QLineEdit*>(w)) text = edit->text();
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.id.symbol;
        EXPECT_TRUE(w->isVisible()) << c.id.symbol;
        // QFontInfo tells which font is really used, not which was asked for, so this fails where
        // IPAMincho is not installed.
        EXPECT_EQ(QFontInfo(w->font()).family(), QStringLiteral("IPAMincho")) << c.id.symbol;
        EXPECT_EQ(w->font().pointSize(), 11) << c.id.symbol;
    }
    EXPECT_EQ(FindControl<QLabel>(view, IDC_CLOCK)->frameShape(), QFrame::Box);
    EXPECT_EQ(FindControl<QLabel>(view, IDC_CLOCK)->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(List(IDC_OPEN_LIST)->selectionMode(), QAbstractItemView::SingleSelection);

    // Every control but the two texts is a tab stop, in the order of the layout: the lists,
    // each filter's box then its word from left to right, the buttons from left to right.
    QStringList order;
    QWidget* first = List(IDC_OPEN_LIST);
    QWidget* w = first;
    // The focus chain is a ring through the whole window, so the walk ends when it is back at the
    // first list.
    do {
        // The chain also holds widgets that are not controls of the form, such as the viewports
        // inside the lists. Only siblings of the first list that take the Tab key are counted,
        // which leaves out the two labels: 25 controls give 23 stops.
        if (w->parentWidget() == first->parentWidget() && (w->focusPolicy() & Qt::TabFocus)) {
            order << ControlSymbolOf(w->objectName(), symbols);
        }
        w = w->nextInFocusChain();
    } while (w != first);
    EXPECT_EQ(order.join(' '),
              "IDC_OPEN_LIST IDC_DONE_LIST IDC_FILTER_CHECK1 IDC_FILTER_EDIT1 IDC_FILTER_CHECK2 "
              "IDC_FILTER_EDIT2 IDC_FILTER_CHECK3 IDC_FILTER_EDIT3 IDC_FILTER_CHECK4 "
              "IDC_FILTER_EDIT4 IDC_FILTER_CHECK5 IDC_FILTER_EDIT5 IDC_FILTER_CHECK6 "
              "IDC_FILTER_EDIT6 IDC_ADD IDC_EDIT_ITEM IDC_UP IDC_DOWN IDC_RELEASE IDC_FINISH "
              "IDC_RESTORE IDC_EXCLUDE IDC_EXCLUDED_LIST_BUTTON");
}

// The item editor belongs to the board's main window, for both commands that open it.
TEST_F(BoardWindowTest, TheItemEditorIsOwnedByTheMainWindow) {
    // The edit command needs a row to select; the add command does not.
    AddTask(*doc, TaskOf("x", TASK_OPEN, 0, 0, kNow, 0));
    OpenBoard();
    QList<QWidget*> owners;
    // Runs in place of each modal dialog, notes its parent and cancels it.
    hooks.OnModal([&owners](CDialog& d) {
        owners << d.parentWidget();
        return IDCANCEL;
    });
    Click(IDC_ADD);
    ClickRow(IDC_OPEN_LIST, 0);
    Click(IDC_EDIT_ITEM);
    // One entry for each command, so a command that opened no editor fails as well.
    EXPECT_EQ(owners, QList<QWidget*>({frame.get(), frame.get()}));
}

TEST_F(BoardWindowTest, TheDesignedSizeIsTheScrollRange) {
    OpenBoard();
    // Dialog units scale with the font, so the expected size in pixels is worked out from the
    // view's own font and not written as a number.
    const QSize designed = DialogUnits(view->font()).MapSize(453, 246);
    EXPECT_EQ(view->GetDesignedSize(), designed);
    // The window is never made smaller than the whole form; a screen smaller still lets it.
    EXPECT_EQ(view->minimumSize(), designed.expandedTo(QSize(950, 160)));
    // The minimum has to go first, or the frame could not become smaller than the form and no
    // scroll range would appear.
    view->setMinimumSize(0, 0);
    QApplication::processEvents();
    frame->resize(designed.width() / 2, designed.height() / 2);
    QApplication::processEvents();
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
    // The form keeps room for every control of the layout, which lays them out as for the
    // smallest client area that holds them all.
    EXPECT_EQ(view->widget()->size(), designed.expandedTo(QSize(950, 0)));
    // QRect::right() is x + width - 1. At a width of 950 each list is (950 - 30) / 2 = 460 wide,
    // the right half starts at 480, and the button stands 350 further at 830: 830 + 120 - 1 = 949.
    EXPECT_EQ(Geometry(IDC_EXCLUDED_LIST_BUTTON).right(), 949);
    // Once the window is larger than the form, both scroll ranges must fall back to zero.
    frame->resize(designed.width() + 100, designed.height() + 100);
    QApplication::processEvents();
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
}

TEST_F(BoardWindowTest, LayoutFollowsTheClientArea) {
    OpenBoard();
    struct Place {
        int id, x, y, cx, cy;
    };
    // For a client area of 900 by 600, each list is (900 - 30) / 2 = 435 wide and 600 - 75 = 525
    // high. The buttons stand at 600 - 30 = 570 and the filters at 600 - 60 = 540.
    const Place at900x600[] = {
        {1002, 10, 570, 50, 25},   {1006, 80, 570, 50, 25},   {1007, 150, 570, 50, 25},
        {1008, 210, 570, 50, 25},  {1010, 280, 570, 50, 25},  {1003, 350, 570, 50, 25},
        {1009, 455, 570, 50, 25},  {1005, 515, 570, 210, 25}, {1004, 735, 570, 50, 25},
        {1011, 805, 570, 120, 25}, {1000, 10, 10, 435, 525},  {1001, 455, 10, 435, 525},
        {1018, 10, 540, 80, 20},   {1012, 95, 540, 20, 20},   {1013, 120, 540, 100, 20},
        {1014, 225, 540, 20, 20},  {1015, 250, 540, 100, 20}, {1016, 355, 540, 20, 20},
        {1017, 380, 540, 100, 20}, {1019, 485, 540, 20, 20},  {1020, 510, 540, 100, 20},
        {1021, 615, 540, 20, 20},  {1022, 640, 540, 100, 20}, {1023, 745, 540, 20, 20},
        {1024, 770, 540, 100, 20},
    };
    // The size is passed straight to the layout, so the result does not depend on what size the
    // window system grants.
    Access::LayoutControls(*view, 900, 600);
    for (const Place& p : at900x600) EXPECT_EQ(Geometry(p.id), QRect(p.x, p.y, p.cx, p.cy)) << p.id;

    // An odd width: the right group stands one pixel right of the did list.
    Access::LayoutControls(*view, 901, 600);
    // (901 - 30) / 2 rounds down to 435, so the list still starts at 10 + 435 + 10 = 455. The odd
    // pixel shows only in the controls to the right, at 456 and not 455.
    EXPECT_EQ(Geometry(IDC_DONE_LIST), QRect(455, 10, 435, 525));
    EXPECT_EQ(Geometry(IDC_RESTORE).x(), 456);
    EXPECT_EQ(Geometry(IDC_CLOCK).x(), 516);
    EXPECT_EQ(Geometry(IDC_EXCLUDED_LIST_BUTTON).x(), 806);

    // Too small for the formulas: the lists are left empty, the rest keeps its place.
    Access::LayoutControls(*view, 20, 50);
    // The formulas give a width of (20 - 30) / 2 = -5 and a height of 50 - 75 = -25, and both are
    // held at zero. Positions are not held: the done list starts at 10 - 5 + 10 = 15, and the
    // filters are at 50 - 60 = -10, above the form's top.
    EXPECT_EQ(Geometry(IDC_OPEN_LIST), QRect(10, 10, 0, 0));
    EXPECT_EQ(Geometry(IDC_DONE_LIST), QRect(15, 10, 0, 0));
    EXPECT_EQ(Geometry(IDC_ADD), QRect(10, 20, 50, 25));
    EXPECT_EQ(Geometry(IDC_RESTORE), QRect(15, 20, 50, 25));
    EXPECT_EQ(Geometry(IDC_FILTER_EDIT6), QRect(770, -10, 100, 20));
}

TEST_F(BoardWindowTest, ResizesLayTheBoardOutAndQuickenTheClock) {
    // The board is put together by hand here, because the test has to look at it before
    // OnInitialUpdate has run.
    settings = std::make_unique<CSettingsStore>(kOrganisation, kApplication);
    frame = std::make_unique<CFrameWnd>(QStringLiteral("Quonda"));
    // The frame is the view's parent and so deletes it; view is only a plain pointer to it.
    view = new CQuondaView(doc.get(), *settings, frame.get());
    frame->SetActiveView(view);
    frame->resize(1000, 700);
    // Before the initial update a size change moves nothing.
    const QRect designed = Geometry(IDC_OPEN_LIST);
    frame->show();
    EXPECT_EQ(Geometry(IDC_OPEN_LIST), designed);
    // A period of 0 means that the clock's timer is not running yet.
    EXPECT_EQ(view->GetTimerPeriod(1), 0);

    view->OnInitialUpdate();
    EXPECT_EQ(view->GetTimerPeriod(1), 1000);
    QSize client = view->GetClientSize();
    // The 30 pixels taken from the width are three margins of 10: left, right and between the
    // lists.
    EXPECT_EQ(Geometry(IDC_OPEN_LIST),
              QRect(10, 10, (client.width() - 30) / 2, client.height() - 75));

    frame->resize(1200, 800);
    // A size change after the initial update sets the timer to 100 ms in place of 1000.
    EXPECT_EQ(view->GetTimerPeriod(1), 100);
    client = view->GetClientSize();
    EXPECT_EQ(client.width(), 1200);
    EXPECT_EQ(Geometry(IDC_ADD), QRect(10, client.height() - 30, 50, 25));
    // The done list follows the open list's left margin, its width and the gap: 10 + width + 10.
    EXPECT_EQ(Geometry(IDC_DONE_LIST).x(), (client.width() - 30) / 2 + 20);

    // The next document slows it down again.
    view->OnInitialUpdate();
    EXPECT_EQ(view->GetTimerPeriod(1), 1000);
}

TEST_F(BoardWindowTest, ClockShowsItsResourceTextUntilTheFirstTick) {
    OpenBoard();
    auto* clock = FindControl<QLabel>(view, IDC_CLOCK);
    EXPECT_EQ(clock->text(), QStringLiteral(" 時刻 2024/01/01 12:34:35"));
    hooks.SetNow(1741305904);  // 2025-03-07 09:05:04 in Tokyo
    // The tick is called directly, so the test does not have to wait for a real timer.
    Access::OnTimer(*view, 1);
    // Month, day, hour, minute and second are padded to two places with a blank, not a zero.
    EXPECT_EQ(clock->text(), QStringLiteral(" 時刻 2025/ 3/ 7  9: 5: 4"));
    // kNow is 2024-12-31 10:00:00 in Tokyo. 365 days and 3599 seconds later it is one second
    // before 11 o'clock on the last day of 2025, where every field but the year fills its two
    // places.
    hooks.SetNow(kNow + 3599 + 86400 * 365);
    Access::OnTimer(*view, 1);
    EXPECT_EQ(clock->text(), QStringLiteral(" 時刻 2025/12/31 10:59:59"));
}

// Rows are drawn on the list's colour; the area below them and the selected row keep the
// defaults.
TEST_F(BoardWindowTest, ListColoursPaintTheRowsOnly) {
    AddTask(*doc, TaskOf("one", TASK_OPEN, 0, 0, kNow, 0));
    AddTask(*doc, TaskOf("two", TASK_OPEN, 0, 0, kNow, 0));
    AddTask(*doc, TaskOf("done", TASK_DONE, 0, 0, kNow, kNow));
    OpenBoard();
    ClickRow(IDC_OPEN_LIST, 1);
    // Gives the colour of one pixel, 5 from the right edge, where these short texts do not reach.
    // A row of -1 asks for the empty area, 3 pixels above the bottom.
    const auto pixel = [this](int listId, int row) {
        CModelListBox* list = List(listId);
        const QImage image = list->viewport()->grab().toImage();
        const int y = row >= 0 ? list->visualRect(list->model()->index(row, 0)).center().y()
                               : image.height() - 3;
        return QColor(image.pixel(image.width() - 5, y));
    };
    // The default 0x55FFFF as a COLORREF: red 0xFF, green 0xFF, blue 0x55, which is 85.
    EXPECT_EQ(pixel(IDC_OPEN_LIST, 0), QColor(255, 255, 85));
    EXPECT_EQ(pixel(IDC_DONE_LIST, 0), QColor(204, 204, 255));
    EXPECT_EQ(pixel(IDC_OPEN_LIST, -1), List(IDC_OPEN_LIST)->palette().color(QPalette::Base));
    // Row 1 is the selected one, so its highlight covers the list's colour.
    EXPECT_NE(pixel(IDC_OPEN_LIST, 1), QColor(255, 255, 85));
}

TEST_F(BoardWindowTest, ColourCommandsStartFromTheCurrentColourAndRebuildOnlyWhenChosen) {
    AddTask(*doc, TaskOf("one", TASK_OPEN, 0, 0, kNow, 0));
    OpenBoard();
    std::vector<COLORREF> offered;
    bool confirm = true;
    // On entry the argument holds the colour the dialog would start from. Returning false is a
    // cancel and leaves it unchanged.
    hooks.OnChooseColor([&](COLORREF& colour) {
        offered.push_back(colour);
        if (!confirm) return false;
        colour = 0x123456;
        return true;
    });
    ClickRow(IDC_OPEN_LIST, 0);
    view->OnOpenColor();
    EXPECT_EQ(Access::OpenColor(*view), 0x123456u);
    // The bytes are in the order blue, green, red, so 0x123456 has red 0x56, green 0x34 and blue
    // 0x12.
    EXPECT_EQ(List(IDC_OPEN_LIST)->GetRowBackground(), QColor(0x56, 0x34, 0x12));
    // A confirmed colour rebuilds the lists, and that drops the selection.
    EXPECT_EQ(List(IDC_OPEN_LIST)->GetCurSel(), -1);

    ClickRow(IDC_OPEN_LIST, 0);
    confirm = false;
    view->OnDoneColor();
    EXPECT_EQ(Access::DoneColor(*view), 0xFFCCCCu);
    EXPECT_EQ(List(IDC_DONE_LIST)->GetRowBackground(), QColor(204, 204, 255));
    // The cancelled command rebuilt nothing, so the row selected before it is still selected.
    EXPECT_EQ(List(IDC_OPEN_LIST)->GetCurSel(), 0);
    // Each command offers the colour of its own list: the open colour changed just before is not
    // offered for the done list.
    EXPECT_THAT(offered, ElementsAre(0x55FFFFu, 0xFFCCCCu));

    CloseBoard();
    // A new store, opened after the board is closed, so the values come from what was written and
    // not from the board's memory.
    CSettingsStore stored(kOrganisation, kApplication);
    EXPECT_EQ(stored.GetProfileInt("color", "todo", 0), 0x123456);
    EXPECT_EQ(stored.GetProfileInt("color", "did", 0), 0xFFCCCC);
}

TEST_F(BoardWindowTest, SettingsAreReadAtCreationAndWrittenAtShutdown) {
    Store("color", "todo", 0x00FF00);
    // Read as an unsigned colour this is 0xFFFFFFFF, and it must be written back as -1.
    Store("color", "did", -1);
    // Includes an empty word, a comma, characters with a meaning in an INI file and text outside
    // ASCII, since all of these have to survive being stored and read.
    const char* words[] = {"牛乳", "", "a b, c", "=;#", "ａｂｃ", "最後"};
    for (int k = 0; k < 6; ++k) Store("filter", QStringLiteral("f%1").arg(k + 1), words[k]);
    SaveAs(QStringLiteral("my list.qndlst"));
    OpenBoard();
    EXPECT_EQ(Access::OpenColor(*view), 0x00FF00u);
    EXPECT_EQ(Access::DoneColor(*view), 0xFFFFFFFFu);
    // The ids of the six filter words. The step from 1017 to 1020 passes over the label 1018 and
    // the fourth box 1019.
    const int edits[] = {1013, 1015, 1017, 1020, 1022, 1024};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(FindControl<QLineEdit>(view, edits[k])->text(), QString::fromUtf8(words[k]));
    }
    // Only the second word changes, so the other five show that untouched words are written back
    // as they were read.
    FindControl<QLineEdit>(view, IDC_FILTER_EDIT2)->setText(QStringLiteral("新しい"));
    Click(IDC_FILTER_CHECK2);
    CloseBoard();

    CSettingsStore stored(kOrganisation, kApplication);
    // The settings keep a path in the system's own form, as the user reads it.
    EXPECT_EQ(stored.GetProfileString("data", "last"),
              QDir::toNativeSeparators(dir.filePath("my list.qndlst")));
    EXPECT_EQ(stored.GetProfileInt("color", "todo", 0), 0x00FF00);
    EXPECT_EQ(stored.GetProfileInt("color", "did", 0), -1);
    const char* kept[] = {"牛乳", "新しい", "a b, c", "=;#", "ａｂｃ", "最後"};
    for (int k = 0; k < 6; ++k) {
        // The default "?" would show up if a key had not been written at all.
        EXPECT_EQ(stored.GetProfileString("filter", QStringLiteral("f%1").arg(k + 1), "?"),
                  QString::fromUtf8(kept[k]));
    }
}

TEST_F(BoardWindowTest, AFirstStartUsesTheDefaultsAndStoresAnUntitledDocumentAsNoFile) {
    OpenBoard();
    // The default comes back, so opening the board has not stored a path; that happens when it
    // closes.
    EXPECT_EQ(settings->GetProfileString("data", "last", "?"), QString("?"));
    EXPECT_EQ(doc->GetPathName(), QString());
    EXPECT_EQ(List(IDC_OPEN_LIST)->GetRowBackground(), QColor(255, 255, 85));
    EXPECT_EQ(List(IDC_DONE_LIST)->GetRowBackground(), QColor(204, 204, 255));
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("無題"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Quonda - 無題"));
    CloseBoard();
    // Read with plain QSettings to check the keys themselves, in the form section/name.
    QSettings stored(kOrganisation, kApplication);
    EXPECT_EQ(stored.value("data/last"), QString());
    EXPECT_EQ(stored.value("color/todo").toInt(), 0x55FFFF);
    EXPECT_EQ(stored.value("color/did").toInt(), 0xFFCCCC);
    EXPECT_EQ(stored.value("filter/f6"), QString());
}

TEST_F(BoardWindowTest, TheLastFileIsReopenedOnceIntoTheUntitledDocument) {
    AddTask(*doc, TaskOf(Sjis("前回の仕事"), TASK_OPEN, 0, 0, kNow, 0));
    const QString last = dir.filePath(QStringLiteral("前回.qndlst"));
    // The file is written from the table's bytes and not through the document, which is then
    // replaced by an untitled one that knows no path.
    WriteFileBytes(last, TableToBytes(*doc));
    doc = std::make_unique<CQuondaDoc>();
    doc->SetTitle(QStringLiteral("無題"));
    Store("data", "last", last);
    OpenBoard();
    EXPECT_EQ(doc->m_count, 1);
    EXPECT_EQ(doc->GetPathName(), last);
    EXPECT_EQ(doc->GetTitle(), QDir::toNativeSeparators(last));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Quonda - ") + QDir::toNativeSeparators(last));
    EXPECT_THAT(Rows(IDC_OPEN_LIST), ElementsAre(QStringLiteral("  24/12/31      前回の仕事")));
    // A last file that opens well is reopened without any message.
    EXPECT_TRUE(hooks.messages().isEmpty());

    // A new document and then another file stay what the user asked for.
    doc->OnNewDocument();
    doc->SetTitle(QStringLiteral("無題"));
    // The stored path still names the first file, yet a second initial update of the same view
    // must not load it again.
    view->OnInitialUpdate();
    EXPECT_EQ(doc->GetPathName(), QString());
    const QString other = dir.filePath(QStringLiteral("other.qndlst"));
    // The file starts with its count of tasks in four bytes, so four zero bytes are a valid empty
    // table.
    WriteFileBytes(other, QByteArray(4, '\0'));
    ASSERT_TRUE(doc->OnOpenDocument(other));
    doc->SetPathName(other);
    doc->SetTitle(QStringLiteral("other.qndlst"));
    view->OnInitialUpdate();
    EXPECT_EQ(doc->GetPathName(), other);
    EXPECT_EQ(doc->m_count, 0);
    EXPECT_EQ(Rows(IDC_OPEN_LIST), QStringList());
}

TEST_F(BoardWindowTest, AFileGivenAtStartIsNotReplacedByTheLastOne) {
    const QString last = dir.filePath(QStringLiteral("last.qndlst"));
    AddTask(*doc, TaskOf("last", TASK_OPEN, 0, 0, kNow, 0));
    WriteFileBytes(last, TableToBytes(*doc));
    Store("data", "last", last);
    // Makes the document differ from last.qndlst, so that the text shows which of the two files
    // the board holds.
    doc->m_text[0] = "given";
    const QString given = SaveAs(QStringLiteral("given.qndlst"));
    OpenBoard();
    EXPECT_EQ(doc->GetPathName(), given);
    EXPECT_EQ(doc->m_text[0], "given");
    CloseBoard();
    // The file given at start takes the place of the earlier path when the board closes.
    EXPECT_EQ(CSettingsStore(kOrganisation, kApplication).GetProfileString("data", "last"),
              QDir::toNativeSeparators(given));
}

TEST_F(BoardWindowTest, AMissingLastFileIsNamedAndCreatedByTheFirstChange) {
    const QString last = dir.filePath(QStringLiteral("gone.qndlst"));
    Store("data", "last", last);
    OpenBoard();
    ASSERT_EQ(hooks.messages().size(), 1);
    EXPECT_TRUE(hooks.messages()[0].contains(QDir::toNativeSeparators(last)));
    // The document takes the path although no file is there, which is what lets the first change
    // below create it.
    EXPECT_EQ(doc->GetPathName(), last);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Quonda - ") + QDir::toNativeSeparators(last));
    // Plays the user in the item editor: types a text, presses OK and hands back the dialog's own
    // result.
    hooks.OnModal([](CDialog& d) {
        FindControl<QLineEdit>(&d, IDC_ITEM_TEXT)->setText(QStringLiteral("再開"));
        FindControl<QPushButton>(&d, IDOK)->click();
        return d.result();
    });
    Click(IDC_ADD);
    // The add command has saved by itself, with no separate save in the test.
    EXPECT_EQ(FileBytes(last), TableToBytes(*doc));
}

// A file that is there but cannot be read is never written over: the document stays untitled.
TEST_F(BoardWindowTest, AnUnreadableLastFileLeavesTheDocumentUntitled) {
    const QString bad = dir.filePath(QStringLiteral("bad.qndlst"));
    // The count is stored with its lowest byte first, so 20 4e 00 00 is 0x4E20, which is 20000. No
    // tasks follow it.
    WriteFileBytes(bad, QByteArray::fromHex("204e0000"));  // a count of 20000
    // A folder under the stored name exists but cannot be read as a file, which is the second way
    // for the reopening to fail.
    const QString folder = dir.filePath(QStringLiteral("folder.qndlst"));
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const QString& last : {bad, folder}) {
        // Each turn starts with a new untitled document, since the turn before added a task to the
        // old one.
        doc = std::make_unique<CQuondaDoc>();
        doc->SetTitle(QStringLiteral("無題"));
        hooks.OnModal([](CDialog& d) {
            FindControl<QLineEdit>(&d, IDC_ITEM_TEXT)->setText(QStringLiteral("新しい"));
            FindControl<QPushButton>(&d, IDOK)->click();
            return d.result();
        });
        Store("data", "last", last);
        OpenBoard();
        EXPECT_EQ(hooks.messages().size(), 1u) << last.toStdString();
        EXPECT_EQ(doc->GetPathName(), QString());
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("Quonda - 無題"));
        Click(IDC_ADD);
        EXPECT_EQ(doc->m_count, 1);
        // Without a path the added task is not saved to a file, so the document stays modified.
        EXPECT_TRUE(doc->IsModified());
        CloseBoard();
        // The path that could not be read is replaced by an empty one when the board closes.
        EXPECT_EQ(CSettingsStore(kOrganisation, kApplication).GetProfileString("data", "last"),
                  QString());
        FrameworkHooks().messageBox = [](const QString&, MessageIcon, MessageButtons) {
            return IDOK;
        };
    }
    // Neither the opening nor the added task may have touched what was on the disk.
    EXPECT_EQ(FileBytes(bad), QByteArray::fromHex("204e0000"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

}  // namespace
}  // namespace board_test
