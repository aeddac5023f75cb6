#include "app/windowplacement.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

// A 1280 x 1024 primary screen with a panel of 24 pixels at the top, and a 1024 x 768 screen to
// its right.
const std::vector<QRect> kTwoScreens = {QRect(0, 24, 1280, 1000), QRect(1280, 0, 1024, 768)};

struct PlaceCase {
    const char* name;
    QRect stored;
    int screen;
    QRect placed;
};

class WindowPlacement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(WindowPlacement, MovesFirstAndShrinksOnlyWhatCannotFit) {
    const PlaceCase& c = GetParam();
    const int screen = ScreenOfRect(c.stored, kTwoScreens);
    EXPECT_EQ(screen, c.screen);
    EXPECT_EQ(FitRectInArea(c.stored, kTwoScreens[screen]), c.placed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPlacement,
    ::testing::Values(
        PlaceCase{"InsideStaysPut", QRect(100, 80, 950, 650), 0, QRect(100, 80, 950, 650)},
        PlaceCase{"UnderThePanelMovesDown", QRect(0, 0, 950, 650), 0, QRect(0, 24, 950, 650)},
        PlaceCase{"PastTheRightEdgeMovesLeft", QRect(900, 500, 950, 650), 0,
                  QRect(330, 374, 950, 650)},
        PlaceCase{"LeftOfTheScreenMovesRight", QRect(-300, -50, 950, 650), 0,
                  QRect(0, 24, 950, 650)},
        // Larger than the screen: as large as the screen, not moved off it.
        PlaceCase{"TooLargeIsShrunkToTheScreen", QRect(50, 50, 1900, 1300), 0,
                  QRect(0, 24, 1280, 1000)},
        PlaceCase{"TooWideOnlyLosesWidth", QRect(10, 100, 1500, 600), 0, QRect(0, 100, 1280, 600)},
        // Mostly on the second screen: it stays there, inside that screen.
        PlaceCase{"OnTheSecondScreen", QRect(1400, 100, 950, 650), 1, QRect(1354, 100, 950, 650)},
        PlaceCase{"TooLargeForTheSecondScreen", QRect(1300, 0, 1200, 900), 1,
                  QRect(1280, 0, 1024, 768)},
        // Where a screen that has gone stood: back to the primary.
        PlaceCase{"OnAScreenThatWentAway", QRect(2500, 300, 950, 650), 0,
                  QRect(330, 300, 950, 650)},
        PlaceCase{"InsideOutIsMadeEmpty", QRect(QPoint(500, 500), QPoint(100, 100)), 0,
                  QRect(500, 500, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowPlacementScreens, NoScreenIsMinusOne) {
    EXPECT_EQ(ScreenOfRect(QRect(0, 0, 10, 10), {}), -1);
}

}  // namespace
