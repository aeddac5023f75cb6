// The main window fits the screen it opens on: at its first start the whole form shows, it
// cannot be made so small that the board's controls pile up, and a stored place off the screen
// or larger than it is brought inside. CTest runs WindowFits at QT_SCALE_FACTOR 1, 1.5 and 2 on a
// 1280 x 1024 screen, and TwoScreens on two screens.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <string>
#include <vector>

#include "app/quonda_fixture.h"
#include "support/qt_printers.h"

namespace app_test {
namespace {

std::string Name(const QWidget* w) {
    return w->objectName().toStdString();
}

// Each control of the board outside the part of the form that shows, and each pair of controls
// over one another.
std::vector<std::string> LayoutFaults(const CQuondaView& view) {
    const QRect shown(QPoint(0, 0), view.GetClientSize());
    const QList<QWidget*> controls =
        view.widget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    std::vector<std::string> faults;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const QRect at = controls[i]->geometry();
        if (!shown.contains(at)) faults.push_back(Name(controls[i]) + " is outside");
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            if (at.intersects(controls[j]->geometry())) {
                faults.push_back(Name(controls[i]) + " covers " + Name(controls[j]));
            }
        }
    }
    return faults;
}

QRect Available() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Whether the window's place, as the settings keep it (the frame's corner and the size inside
// the decoration, which is the window manager's), lies inside area.
bool Inside(const QRect& area, const QWidget& window) {
    return area.contains(QRect(window.pos(), window.size()));
}

bool ScreenHolds(const QSize& size) {
    return Available().width() >= size.width() && Available().height() >= size.height();
}

class WindowFits : public AppTest {
protected:
    // Starts the program on a window place stored as rect.
    bool StartStoredAt(const QRect& rect) {
        Store("Settings", "left", rect.left());
        Store("Settings", "right", rect.left() + rect.width());
        Store("Settings", "top", rect.top());
        Store("Settings", "bottom", rect.top() + rect.height());
        const bool started = Start();
        QCoreApplication::processEvents();
        return started;
    }
};

TEST_F(WindowFits, TheFirstWindowShowsTheWholeFormOrFitsTheScreen) {
    ASSERT_TRUE(Start());
    QCoreApplication::processEvents();
    EXPECT_TRUE(Inside(Available(), *Frame()))
        << ::testing::PrintToString(QRect(Frame()->pos(), Frame()->size()));
    if (ScreenHolds(QSize(950, 650))) {
        EXPECT_EQ(Frame()->size(), QSize(950, 650));
        EXPECT_EQ(LayoutFaults(*View()), std::vector<std::string>());
        EXPECT_EQ(View()->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(View()->verticalScrollBar()->maximum(), 0);
    } else {
        // Too small a screen for the whole board: it scrolls, nothing piles up, and the main
        // command shows.
        const QRect finish = FindControl<QWidget>(View(), IDC_FINISH)->geometry();
        EXPECT_TRUE(QRect(QPoint(0, 0), View()->GetClientSize()).contains(finish))
            << ::testing::PrintToString(finish);
        View()->horizontalScrollBar()->setValue(View()->horizontalScrollBar()->maximum());
        const QRect excludedList =
            FindControl<QWidget>(View(), IDC_EXCLUDED_LIST_BUTTON)->geometry();
        EXPECT_LE(excludedList.right(), View()->widget()->width());
    }
}

TEST_F(WindowFits, TheSmallestWindowStillHasEveryControlInsideAndNoneOverAnother) {
    ASSERT_TRUE(Start());
    if (View()->minimumSize() != View()->MinimumClientSize()) {
        GTEST_SKIP() << "the screen is smaller than the whole form";
    }
    Frame()->resize(1, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(View()->GetClientSize(), View()->MinimumClientSize());
    EXPECT_GE(View()->GetClientSize().width(), 950);
    EXPECT_EQ(LayoutFaults(*View()), std::vector<std::string>());
    EXPECT_EQ(View()->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(View()->verticalScrollBar()->maximum(), 0);
}

TEST_F(WindowFits, AStoredPlaceOffTheScreenOrLargerThanItIsBroughtInside) {
    const QRect area = Available();
    struct Case {
        const char* name;
        QRect stored;
    };
    const Case cases[] = {
        {"larger than the screen", QRect(area.topLeft(), area.size() * 2)},
        {"right of and below the screen", QRect(area.right() + 200, area.bottom() + 100, 960, 660)},
        {"left of and above the screen", QRect(-2000, -1500, 960, 660)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartStoredAt(c.stored));
        EXPECT_TRUE(Inside(area, *Frame()))
            << ::testing::PrintToString(QRect(Frame()->pos(), Frame()->size()));
        // Moved first: a place that fits keeps its size.
        if (ScreenHolds(c.stored.size())) {
            EXPECT_EQ(Frame()->size(), c.stored.size());
        }
        CloseMainWindow();
        Exit();
    }
}

// On two screens (the second one right of the first), a window keeps to the screen it was on,
// and one whose screen went away comes back to the first.
using TwoScreens = WindowFits;

TEST_F(TwoScreens, AWindowKeepsToItsScreenOrComesBackToTheFirst) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() != 2) GTEST_SKIP() << "needs the two-screen configuration";
    const QRect second = screens[1]->availableGeometry();
    struct Case {
        const char* name;
        QRect stored;
        int screen;
    };
    const Case cases[] = {
        {"on the second screen", QRect(second.x() + 10, second.y() + 10, 960, 660), 1},
        {"half off the second screen", QRect(second.right() - 300, second.y(), 960, 660), 1},
        {"where a third screen was", QRect(second.right() + 500, 0, 960, 660), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartStoredAt(c.stored));
        const QRect area = screens[c.screen]->availableGeometry();
        EXPECT_TRUE(Inside(area, *Frame()))
            << ::testing::PrintToString(QRect(Frame()->pos(), Frame()->size()));
        CloseMainWindow();
        Exit();
    }
}

}  // namespace
}  // namespace app_test
