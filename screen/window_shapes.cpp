/*
 * Builds the visible frame of the main window as rectangles in design pixels. The room count and
 * template number pick one of four frame kinds: Wide, Narrow, LeftPair or RightPair. Each kind is
 * a top strip, a left column, a right column and a bottom strip. Channel mode starts the bottom
 * strip at x 582, and for the two pair kinds it adds pieces on the left. WindowShape joins the
 * rectangles into one region, and a layout with no frame gives an empty list and an empty region.
 */
#include "screen/window_shapes.h"

namespace screen {

namespace {

// Rectangles as left, top, right, bottom with the right and bottom edges excluded.
QRect edges(int left, int top, int right, int bottom) {
    // Example: edges(0, 625, 1024, 768) gives a rectangle at (0, 625) that is 1024 wide and 143
    // high.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

enum class Frame { None, Wide, Narrow, LeftPair, RightPair };

// n is the room count and t the template number; any pair not listed here gives None.
Frame frameOf(int n, int t) {
    if (n == 1 && (t == 1 || t == 2))
        return Frame::Wide;
    if ((n == 1 && t == 3) || (n == 2 && (t == 1 || t == 2)) || ((n == 3 || n == 4) && t == 1))
        return Frame::Narrow;
    if (n == 2 && (t == 3 || t == 4))
        return Frame::LeftPair;
    if (n == 2 && (t == 5 || t == 6))
        return Frame::RightPair;
    return Frame::None;
}

} // namespace

QList<QRect> WindowShapeRects(int rooms, int templateNo, bool channelMode) {
    const QRect top = edges(0, 0, 1024, 25);
    // "bar" keeps the whole bottom strip for the ticker; "channel" opens its left part as well.
    const QRect bottom = channelMode ? edges(582, 625, 1024, 768) : edges(0, 625, 1024, 768);
    switch (frameOf(rooms, templateNo)) {
    case Frame::Wide:
        return {top, edges(0, 0, 191, 768), edges(992, 0, 1024, 768), bottom};
    case Frame::Narrow:
        return {top, edges(0, 0, 111, 768), edges(911, 0, 1024, 768), bottom};
    case Frame::LeftPair:
        if (channelMode)
            return {top, edges(0, 0, 111, 768), edges(0, 0, 211, 625), edges(1012, 0, 1024, 768),
                    bottom};
        return {top, edges(0, 0, 211, 768), edges(1012, 0, 1024, 768), bottom};
    case Frame::RightPair:
        if (channelMode)
            return {top, edges(0, 0, 12, 768), edges(813, 0, 1024, 768), bottom,
                    edges(0, 625, 111, 768)};
        return {top, edges(0, 0, 12, 768), edges(813, 0, 1024, 768), bottom};
    case Frame::None:
        break;
    }
    return {};
}

QRegion WindowShape(int rooms, int templateNo, bool channelMode) {
    QRegion region;
    for (const QRect& r : WindowShapeRects(rooms, templateNo, channelMode))
        region += r;
    return region;
}

} // namespace screen
