// The program's icons by resource number, with every size the resources draw from the SVG
// source, so that Qt picks a sharp image for each size and device pixel ratio.
#pragma once

#include <QIcon>

// Icon resourceId at each size the resources hold up to largest pixels; null when there is none.
QIcon ResourceIcon(int resourceId, int largest = 256);
