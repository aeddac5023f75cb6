#include "app/windowplacement.h"

#include <algorithm>

int ScreenOfRect(const QRect& rect, const std::vector<QRect>& screens) {
    if (screens.empty()) return -1;
    int best = 0;
    qint64 bestArea = 0;
    for (size_t i = 0; i < screens.size(); ++i) {
        const QRect overlap = screens[i].intersected(rect);
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = static_cast<int>(i);
        }
    }
    return best;
}

QRect FitRectInArea(const QRect& rect, const QRect& area) {
    // A stored rectangle may be turned inside out (right left of left); it opens as small as
    // the window allows.
    const QSize size(std::clamp(rect.width(), 0, area.width()),
                     std::clamp(rect.height(), 0, area.height()));
    const int x = std::clamp(rect.x(), area.x(), area.x() + area.width() - size.width());
    const int y = std::clamp(rect.y(), area.y(), area.y() + area.height() - size.height());
    return QRect(QPoint(x, y), size);
}
