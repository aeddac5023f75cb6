// COLORREF, a colour as the settings keep it (0x00BBGGRR: red in the low byte), and its one
// conversion to and from QColor.
#pragma once

#include <QColor>

#include "framework/hooks.h"

inline QColor QColorFromColorRef(COLORREF colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

inline COLORREF ColorRefFromQColor(const QColor& colour) {
    return static_cast<COLORREF>(colour.red()) | static_cast<COLORREF>(colour.green()) << 8 |
           static_cast<COLORREF>(colour.blue()) << 16;
}
