/*
 * Checks screen::WindowShape, which gives the part of the window that stays drawn for a room
 * count, a template number and a screen mode, against regions written out by hand. The first test
 * compares whole regions case by case, an empty region meaning the window covers the whole screen.
 * The second probes single points: the middle stays open for the television, the bottom-right
 * corner is always drawn, and the bottom-left is drawn only in bar mode.
 */
#include "screen/window_shapes.h"

#include <gtest/gtest.h>

namespace {

// Rectangles written as left, top, right, bottom (right and bottom excluded).
QRegion region(std::initializer_list<std::array<int, 4>> rects) {
    // QRect(QPoint, QPoint) takes both corners inclusive, so one is taken off the excluded right
    // and bottom: {0, 0, 1024, 25} becomes (0,0)-(1023,24), a strip 1024 by 25.
    QRegion r;
    for (const auto& e : rects)
        r += QRect(QPoint(e[0], e[1]), QPoint(e[2] - 1, e[3] - 1));
    return r;
}

} // namespace

TEST(WindowShapes, EveryRoomCountAndTemplateInBothModes) {
    // The wide bar keeps the top 25 rows, the left 191 columns, the right columns from 992 and
    // every row from 625 down; the narrow forms widen the opening to columns 111..910.
    const QRegion wideBar =
        region({{0, 0, 1024, 25}, {0, 0, 191, 768}, {992, 0, 1024, 768}, {0, 625, 1024, 768}});
    const QRegion narrowBar =
        region({{0, 0, 1024, 25}, {0, 0, 111, 768}, {911, 0, 1024, 768}, {0, 625, 1024, 768}});
    // Channel mode differs from bar mode only in the bottom strip, which starts at column 582 and
    // leaves the bottom-left open.
    const QRegion narrowChannel =
        region({{0, 0, 1024, 25}, {0, 0, 111, 768}, {911, 0, 1024, 768}, {582, 625, 1024, 768}});
    struct Case {
        int n, t;
        bool channel;
        QRegion expected;
    } cases[] = {
        {1, 1, false, wideBar},
        {1, 2, false, wideBar},
        {1, 1, true,
         region({{0, 0, 1024, 25}, {0, 0, 191, 768}, {992, 0, 1024, 768}, {582, 625, 1024, 768}})},
        {1, 3, false, narrowBar},
        {2, 1, false, narrowBar},
        {2, 2, true, narrowChannel},
        {3, 1, false, narrowBar},
        {4, 1, true, narrowChannel},
        {2, 3, false,
         region({{0, 0, 1024, 25}, {0, 0, 211, 768}, {1012, 0, 1024, 768}, {0, 625, 1024, 768}})},
        {2, 4, true,
         region({{0, 0, 1024, 25},
                 {0, 0, 111, 768},
                 {0, 0, 211, 625},
                 {1012, 0, 1024, 768},
                 {582, 625, 1024, 768}})},
        {2, 5, false,
         region({{0, 0, 1024, 25}, {0, 0, 12, 768}, {813, 0, 1024, 768}, {0, 625, 1024, 768}})},
        {2, 6, true,
         region({{0, 0, 1024, 25},
                 {0, 0, 12, 768},
                 {813, 0, 1024, 768},
                 {582, 625, 1024, 768},
                 {0, 625, 111, 768}})},
        // No shape: the whole window covers the screen.
        {3, 2, false, QRegion()},
        {3, 2, true, QRegion()},
        {1, 4, false, QRegion()},
        {2, 7, true, QRegion()},
        {5, 1, false, QRegion()},
        {0, 1, false, QRegion()},
    };
    // Streaming n/t/channel names the failing case in the output.
    for (const auto& c : cases)
        EXPECT_EQ(screen::WindowShape(c.n, c.t, c.channel), c.expected)
            << c.n << "/" << c.t << "/" << c.channel;
}

TEST(WindowShapes, TheOpeningIsWhereTheTvShows) {
    for (bool channel : {false, true}) {
        const QRegion shape = screen::WindowShape(1, 1, channel);
        EXPECT_FALSE(shape.contains(QPoint(500, 300))); // middle of the screen
        EXPECT_TRUE(shape.contains(QPoint(900, 700)));  // ticker and logo corner
        // At (300, 700) the bar's bottom strip spans the whole width, but the channel strip starts
        // at column 582, so the point is outside it.
        EXPECT_EQ(shape.contains(QPoint(300, 700)), !channel);
    }
}
