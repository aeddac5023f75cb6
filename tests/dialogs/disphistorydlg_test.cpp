/*
 * Drives the excluded items dialog as a user would, by mouse and keyboard, against a document
 * filled with tasks. DoModal blocks until the dialog closes, so each test first hands
 * AnswerNextModal a function that inspects the open dialog and then closes it. What that function
 * collects in local variables is checked after DoModal returns. Unlike the plain rows of a
 * document, the list is sorted by date, so a row number and a task's slot usually differ; the
 * bring-back handler receives the slot.
 */
#include "dialogs/disphistorydlg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "framework/listbox.h"
#include "programtext.h"
#include "resource.h"
#include "store/quondadoc.h"
#include "support/scoped_timezone.h"
#include "support/task_table.h"
#include "support/ui_helpers.h"
#include "support/whole_texts.h"

namespace {

using ::testing::ElementsAre;

// Local times in Asia/Tokyo.
constexpr int64_t k20240301_0800 = 1709247600;
constexpr int64_t k20240201_0800 = 1706742000;
constexpr int64_t k20990101_0000 = 4070876400;
constexpr int64_t k20240105_0000 = 1704380400;
constexpr int64_t k20240105_0905 = 1704413100;
constexpr int64_t k20240105_1000 = 1704416400;

class ExcludedItemsDialog : public ::testing::Test {
protected:
    // Opens the dialog, reads its list and closes it with Enter.
    std::vector<CString> ShownRows() {
        // The dialog is made anew for each call, after the test has filled the document.
        CDispHistoryDlg dlg(&view, *doc);
        std::vector<CString> rows;
        AnswerNextModal([&rows](QWidget* w) {
            auto* list = FindControl<CListBox>(w, IDC_EXCLUDED_LIST);
            // The list must have the focus from the start, or the keys would go elsewhere.
            EXPECT_EQ(w->focusWidget(), list);
            for (int i = 0; i < list->GetCount(); ++i) rows.push_back(list->GetText(i));
            // No row is selected yet, so Enter closes the dialog with IDOK instead of bringing a
            // task back.
            PressKey(list, Qt::Key_Return);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        return rows;
    }

    // Set before the document exists and restored after it is gone, so the rows show the same
    // dates on each machine.
    ScopedTimeZone tz{"Asia/Tokyo"};
    QWidget view;
    std::unique_ptr<CQuondaDoc> doc = std::make_unique<CQuondaDoc>();
};

TEST_F(ExcludedItemsDialog, ListsRowsInTheOrderOfTheirDates) {
    // Added out of order on purpose, so that listing by slot would fail.
    AddTask(*doc, TaskOf("March", TASK_EXCLUDED, 0, 0, k20240301_0800));
    AddTask(*doc, TaskOf("February", TASK_EXCLUDED, 0, 0, k20240201_0800));
    AddTask(*doc, TaskOf("ninety-nine", TASK_EXCLUDED, 0, 0, k20990101_0000));
    AddTask(*doc, TaskOf("ten", TASK_EXCLUDED, 0, 1, k20240105_1000));
    AddTask(*doc, TaskOf("nine", TASK_EXCLUDED, 0, 1, k20240105_0905));
    // Has the same time as "nine" but doesn't show it, so its row has blanks there and comes
    // first.
    AddTask(*doc, TaskOf("date only", TASK_EXCLUDED, 0, 0, k20240105_0905));
    // The later letter is added before the earlier one; only a comparison of the texts puts them
    // right, as their dates are equal.
    AddTask(*doc, TaskOf("\x82\xA2", TASK_EXCLUDED, 0, 0, k20240105_0000));  // い
    AddTask(*doc, TaskOf("\x82\xA0", TASK_EXCLUDED, 0, 0, k20240105_0000));  // あ
    AddTask(*doc, TaskOf("open", TASK_OPEN, 0, 0, k20240105_0000));
    AddTask(*doc, TaskOf("", TASK_EXCLUDED, 0, 0, k20240105_0000));
    EXPECT_THAT(ShownRows(), ElementsAre("24/ 1/ 5       date only",  // before the day's times
                                         "24/ 1/ 5       \x82\xA0",   // equal dates: by text
                                         "24/ 1/ 5       \x82\xA2",   //
                                         "24/ 1/ 5  9: 5nine",        // 9:05 before 10:00
                                         "24/ 1/ 5 10: 0ten",         //
                                         "24/ 2/ 1       February",   // February before March
                                         "24/ 3/ 1       March",      //
                                         "99/ 1/ 1       ninety-nine"));
}

TEST_F(ExcludedItemsDialog, OpensEmptyWithoutExcludedText) {
    // One task is excluded but has no text, the other has text but is done; either condition alone
    // is not enough for a row.
    AddTask(*doc, TaskOf("", TASK_EXCLUDED, 0, 0, k20240105_0000));
    AddTask(*doc, TaskOf("done", TASK_DONE, 0, 0, k20240105_0000));
    EXPECT_TRUE(ShownRows().empty());
}

TEST_F(ExcludedItemsDialog, ShowsATextKeptWholeWhole) {
    for (const QString& text : WholeTexts())
        SetWholeText(*doc, AddTask(*doc, TaskOf("", TASK_EXCLUDED, 0, 0, k20240105_0000)), text);
    CDispHistoryDlg dlg(&view, *doc);
    AnswerNextModal([](QWidget* w) {
        auto* list = FindControl<CListBox>(w, IDC_EXCLUDED_LIST);
        QStringList shown;
        // Reads the items' Unicode text through Qt instead of the CString from GetText, since the
        // expected texts are QStrings.
        for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
        for (const QString& text : WholeTexts())
            EXPECT_TRUE(shown.contains(QStringLiteral("24/ 1/ 5       ") + text))
                << text.toStdString();
        // Closing the window counts as cancelling, hence IDCANCEL below where Enter gives IDOK.
        w->close();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(ExcludedItemsDialog, ShowsItsRowsAsTextUnderItsCaption) {
    AddTask(*doc, TaskOf("\x82\xA0", TASK_EXCLUDED, 0, 0, k20240105_0000));
    CDispHistoryDlg dlg(&view, *doc);
    EXPECT_EQ(dlg.windowTitle(), "Dialog");
    EXPECT_EQ(dlg.parentWidget(), &view);
    AnswerNextModal([](QWidget* w) {
        auto* list = FindControl<CListBox>(w, IDC_EXCLUDED_LIST);
        ASSERT_EQ(list->count(), 1);
        // The task holds the two bytes 82 A0; the list must show them decoded as one letter.
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("24/ 1/ 5       あ"));
        w->close();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// Double-clicks row of a plain list as a user does: a click, then the second press.
void DoubleClickRow(CListBox* list, int row) {
    // The position is relative to the viewport, so the events below go to the viewport and not to
    // the list itself.
    const QPoint at = list->visualItemRect(list->item(row)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // The buttons argument tells what is held after the event, so it is empty for a release
        // while the button that caused it is still the left one.
        QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent returns only after the event is handled, so the caller sees the changed list
        // at once.
        QApplication::sendEvent(list->viewport(), &event);
    }
}

// Chooses the context menu's 戻す on row, as the right button selects the row first.
void BringBackByContextMenu(CListBox* list, int row) {
    list->setCurrentRow(row);
    // With the ActionsContextMenu policy Qt builds the menu from the widget's own actions, so
    // triggering the action does the same as choosing it, without opening a popup.
    const QList<QAction*> menu = list->actions();
    ASSERT_EQ(menu.size(), 1);
    EXPECT_EQ(menu[0]->text(), QStringLiteral("戻す(&R)"));
    EXPECT_EQ(list->contextMenuPolicy(), Qt::ActionsContextMenu);
    menu[0]->trigger();
}

TEST_F(ExcludedItemsDialog, ADoubleClickOrTheContextMenuHandsTheRowsTaskBackAndDropsTheRow) {
    AddTask(*doc, TaskOf("March", TASK_EXCLUDED, 0, 0, k20240301_0800));
    // Takes slot 1 without getting a row, which shifts slots against rows even further.
    AddTask(*doc, TaskOf("open", TASK_OPEN, 0, 0, k20240105_0000));
    AddTask(*doc, TaskOf("February", TASK_EXCLUDED, 0, 0, k20240201_0800));
    AddTask(*doc, TaskOf("January", TASK_EXCLUDED, 0, 0, k20240105_0000));
    CDispHistoryDlg dlg(&view, *doc);
    std::vector<int> broughtBack;
    // Records the slots only and leaves the document alone, so the rows that vanish are dropped by
    // the dialog itself.
    dlg.m_onBringBack = [&broughtBack](int slot) { broughtBack.push_back(slot); };
    std::vector<CString> left;
    AnswerNextModal([&](QWidget* w) {
        auto* list = FindControl<CListBox>(w, IDC_EXCLUDED_LIST);
        // Sorted: January (slot 3), February (slot 2), March (slot 0).
        DoubleClickRow(list, 1);
        // Row 1 again: with February gone, March has moved up from row 2.
        BringBackByContextMenu(list, 1);
        for (int i = 0; i < list->GetCount(); ++i) left.push_back(list->GetText(i));
        PressKey(list, Qt::Key_Escape);
    });
    dlg.DoModal();
    // Slots, not rows: February was added third and March first.
    EXPECT_EQ(broughtBack, (std::vector<int>{2, 0}));
    EXPECT_THAT(left, ElementsAre("24/ 1/ 5       January"));
}

// The keyboard alone: Down selects the first row (the only one, too), Enter brings its task back
// and leaves the dialog open, Shift+F10 opens the context menu over the row; Enter without a
// selected row closes the dialog.
TEST_F(ExcludedItemsDialog, DownEnterAndShiftF10WorkTheListFromTheKeyboard) {
    AddTask(*doc, TaskOf("March", TASK_EXCLUDED, 0, 0, k20240301_0800));
    AddTask(*doc, TaskOf("February", TASK_EXCLUDED, 0, 0, k20240201_0800));
    AddTask(*doc, TaskOf("January", TASK_EXCLUDED, 0, 0, k20240105_0000));
    CDispHistoryDlg dlg(&view, *doc);
    std::vector<int> broughtBack;
    dlg.m_onBringBack = [&broughtBack](int slot) { broughtBack.push_back(slot); };
    std::vector<int> selected;
    QString menuItem;
    AnswerNextModal([&](QWidget* w) {
        auto* list = FindControl<CListBox>(w, IDC_EXCLUDED_LIST);
        ASSERT_EQ(w->focusWidget(), list);
        // With nothing selected, Down must stop at row 0 and not skip to row 1.
        QTest::keyClick(list, Qt::Key_Down);
        selected.push_back(list->GetCurSel());
        QTest::keyClick(list, Qt::Key_Return);  // January
        // Enter on a selected row must not reach the dialog's default action, which would close
        // it.
        EXPECT_TRUE(w->isVisible());
        QTest::keyClick(list, Qt::Key_Down);
        selected.push_back(list->GetCurSel());
        // Queued before the key press, because the menu may run its own event loop until it
        // closes; the timer then fires inside that loop and operates the menu.
        QTimer::singleShot(0, [&menuItem] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // Without a menu the text stays empty and the check on menuItem fails, instead of a
            // null pointer being used.
            if (menu == nullptr) return;
            menuItem = menu->actions().value(0)->text();
            // Down highlights the first item, Return chooses it.
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);  // February
        // Bringing a task back leaves no row selected, though January and February are gone and
        // March remains; so the next Enter closes the dialog.
        EXPECT_EQ(list->GetCurSel(), -1);
        QTest::keyClick(list, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Row 0 both times, since February moves to the top once January is dropped.
    EXPECT_EQ(selected, (std::vector<int>{0, 0}));
    EXPECT_EQ(menuItem, QStringLiteral("戻す(&R)"));
    EXPECT_EQ(broughtBack, (std::vector<int>{2, 1}));
    EXPECT_EQ(dlg.m_excludedList->toolTip(), ProgramText::Tr(ProgramText::kExcludedListTip));
}

TEST_F(ExcludedItemsDialog, WithoutAHandlerTheListOnlyShows) {
    AddTask(*doc, TaskOf("March", TASK_EXCLUDED, 0, 0, k20240301_0800));
    CDispHistoryDlg dlg(&view, *doc);
    // Starts at -1, so a count of 1 also proves that the dialog was opened and read.
    int rows = -1;
    AnswerNextModal([&](QWidget* w) {
        auto* list = FindControl<CListBox>(w, IDC_EXCLUDED_LIST);
        // m_onBringBack is not set here, so the double click must neither call it nor drop the
        // row.
        DoubleClickRow(list, 0);
        rows = list->GetCount();
        PressKey(list, Qt::Key_Escape);
    });
    dlg.DoModal();
    EXPECT_EQ(rows, 1);
}

}  // namespace
