/*
 * Chooses text colours by measured contrast: each colour becomes a relative luminance, two
 * luminances become a ratio, and the candidate with the higher ratio wins. ReadableTextColour
 * tries the palette's text first, then falls back on pure black or white.
 */
#include "framework/readabletext.h"

#include <cmath>

namespace {

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

const QColor& MoreContrasting(const QColor& background, const QColor& a, const QColor& b) {
    return ContrastRatio(background, a) >= ContrastRatio(background, b) ? a : b;
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableTextColour(const QColor& background, const QColor& paletteText) {
    static const QColor black(Qt::black);
    static const QColor white(Qt::white);
    // Black and white meet at a luminance of about 0.18, which is where "opposite" turns.
    const QColor& opposite = Luminance(paletteText) > 0.18 ? black : white;
    const QColor& chosen = MoreContrasting(background, paletteText, opposite);
    if (ContrastRatio(background, chosen) >= kReadableContrast) return chosen;
    // The ratios against black and white multiply to 1.05 / 0.05 = 21, so the larger is at least
    // 4.58, above kReadableContrast.
    return MoreContrasting(background, black, white);
}
