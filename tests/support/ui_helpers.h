// Window test helpers: controls found by number and named by their symbols, keys pressed and modal
// windows answered from inside their modal loops, so that no test waits on a user. Message boxes:
// ScopedHooks.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

// The control numbered id inside window, of the expected kind.
template <class Control>
Control* FindControl(const QWidget* window, int id) {
    auto* control = window->findChild<Control*>(QString::number(id));
    EXPECT_NE(control, nullptr) << "no control " << id;
    return control;
}

// A control's or window's number with the symbol it is written as, so that a failure names it
// ("IDC_FINISH") rather than giving a number that has to be looked up.
struct ControlSymbol {
    int id;
    const char* symbol;
};
#define CONTROL_SYMBOL(id) (ControlSymbol{id, #id})

// The symbol of the control whose object name is objectName (its number) among symbols; a name
// not among them is kept as it is, so that an unexpected control still shows.
inline QString ControlSymbolOf(const QString& objectName,
                               const std::vector<ControlSymbol>& symbols) {
    for (const ControlSymbol& c : symbols) {
        if (objectName == QString::number(c.id)) return QString::fromLatin1(c.symbol);
    }
    return objectName;
}

// Every item of the menu bar the user sees: "<number> <text>" or "-" for a separator, popup by
// popup, each popup as "[<text>]".
inline QStringList MenuItems(QMainWindow& frame) {
    QStringList items;
    for (QAction* popupAction : frame.menuBar()->actions()) {
        items << QStringLiteral("[%1]").arg(popupAction->text());
        for (QAction* item : popupAction->menu()->actions()) {
            if (!item->isVisible()) continue;
            items << (item->isSeparator() ? QStringLiteral("-")
                                          : item->objectName() + QLatin1Char(' ') + item->text());
        }
    }
    return items;
}

// Clicks row of list as a user does.
inline void ClickListRow(QAbstractItemView* list, int row) {
    const QModelIndex index = list->model()->index(row, 0);
    ASSERT_TRUE(index.isValid()) << "no row " << row << " in " << list->objectName().toStdString();
    list->scrollTo(index);
    const QPoint at = list->visualRect(index).center();
    ASSERT_TRUE(list->viewport()->rect().contains(at));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &event);
    }
}

// Presses and releases key in target; what target ignores goes on to its parents.
inline void PressKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Calls handler with the modal window once the event loop it runs is going. The handler must
// end the window; one left open fails the test and is ended here, so that no test hangs.
inline void AnswerNextModal(std::function<void(QWidget*)> handler) {
    QTimer::singleShot(0, [handler = std::move(handler)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            ADD_FAILURE() << "no modal window is open";
            return;
        }
        handler(modal);
        if (QApplication::activeModalWidget() == modal) {
            ADD_FAILURE() << "the modal window is still open";
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->QDialog::done(-1);
        }
    });
}
