#pragma once

#include <QList>
#include <QRect>
#include <QRegion>

// The main window is cut into a frame so the TV program shows through the middle of the screen.
namespace screen {

// The visible rectangles, in pixels of the 1024 x 768 window, for N displayed rooms, template T
// and the screen mode; empty when the layout has no shape and the whole window stays visible.
QList<QRect> WindowShapeRects(int rooms, int templateNo, bool channelMode);
QRegion WindowShape(int rooms, int templateNo, bool channelMode);

} // namespace screen
