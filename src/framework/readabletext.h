// Text colours that stay readable on a background the user chose, whatever the desktop's colour
// scheme: a dark scheme's light text on a light row colour would otherwise vanish.
#pragma once

#include <QColor>

// WCAG AA for text of ordinary size.
constexpr double kReadableContrast = 4.5;

// The contrast ratio of two colours after WCAG 2 (relative luminance of sRGB), from 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

// The text colour for background: paletteText, or the black or white of the opposite lightness,
// whichever contrasts more with background; should neither reach 4.5:1 (a grey palette text on
// a mid-tone background), the better of black and white, which always does.
QColor ReadableTextColour(const QColor& background, const QColor& paletteText);
