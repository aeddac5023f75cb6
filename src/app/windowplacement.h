// Where the main window opens: its stored or default rectangle brought inside the available area
// of a screen, so that no part of it (its buttons least of all) opens where it cannot be seen or
// reached. Window-free: screens are given as their available rectangles.
#pragma once

#include <QRect>
#include <vector>

// The index of the screen that rect lies on: the one it overlaps most; when it overlaps none
// (it lies off every screen, or on one that has gone), 0, the primary. -1 without screens.
int ScreenOfRect(const QRect& rect, const std::vector<QRect>& screens);

// rect moved inside area, and shrunk only in a direction in which it is larger than area.
QRect FitRectInArea(const QRect& rect, const QRect& area);
