/*
 * Holds the room-panel templates as number tables: for N rooms and template T it builds the list
 * of PanelPlace values. A ColumnSet carries column 1's positions and the gaps between columns, and
 * place copies one into a PanelPlace together with the room position, column, caption size, box
 * width and row count. oneRoom, twoRooms and fourRooms each cover one room count, and
 * TemplatePlaces picks between them. Both RowsPerPanel and TemplatePlaces return nothing (0 or an
 * empty list) for combinations that have no template.
 */
#include "screen/layout.h"

namespace screen {

namespace {

// Column 1's positions and the gaps of one kind of column, shared by the rooms of a template.
struct ColumnSet {
    // A gap of 0 keeps every column at the column-1 position (ColumnX), so single-column templates
    // give 0.
    int captionX, captionGap, captionY;
    int boxX, boxGap, boxY;
    int listX, listGap, listY;
};

// boxHeight is not set here and keeps the PanelPlace default of 360.
PanelPlace place(int position, bool reservation, int column, const ColumnSet& c, int captionSize,
                 int boxWidth, int rows) {
    PanelPlace p;
    p.position = position;
    p.reservation = reservation;
    p.column = column;
    p.captionX = c.captionX;
    p.captionGap = c.captionGap;
    p.captionY = c.captionY;
    p.captionSize = captionSize;
    p.boxX = c.boxX;
    p.boxGap = c.boxGap;
    p.boxY = c.boxY;
    p.boxWidth = boxWidth;
    p.listX = c.listX;
    p.listGap = c.listGap;
    p.listY = c.listY;
    p.rows = rows;
    return p;
}

// Only templates 1 to 3 exist for one room; templates 2 and 3 add position 1's reservation panel.
QList<PanelPlace> oneRoom(int t) {
    const int rows = RowsPerPanel(1, t);
    switch (t) {
    case 1:
        return {place(1, false, 1, {650, 0, 650, 700, 0, 1600, 960, 0, 2350}, 22, 1300, rows)};
    case 2:
        return {place(1, false, 1, {650, 0, 650, 700, 0, 1600, 960, 0, 2250}, 22, 1300, rows),
                place(1, true, 1, {500, 0, 5310, 700, 0, 6260, 960, 0, 6910}, 20, 1300, rows)};
    case 3:
        return {place(1, false, 1, {280, 0, 700, 330, 0, 1600, 560, 0, 2350}, 18, 1000, rows),
                place(1, true, 1, {13880, 0, 700, 14040, 0, 1600, 14240, 0, 2350}, 14, 1000, rows)};
    default:
        return {};
    }
}

// Column equals position, so room 2 is placed by ColumnX stepping. Example: in template 3, room
// 2's box x = 330 + (615 + 950) = 1895.
QList<PanelPlace> twoRooms(int t) {
    const int rows = RowsPerPanel(2, t);
    ColumnSet room{};
    ColumnSet reserve{};
    switch (t) {
    case 1:
        room = {220, 13200, 700, 330, 13060, 1600, 560, 12930, 2350};
        break;
    case 3:
        room = {220, 1100, 700, 330, 950, 1600, 560, 800, 2350};
        break;
    case 5:
        room = {12400, 1100, 700, 12510, 950, 1600, 12740, 800, 2350};
        break;
    case 2:
        room = {220, 13200, 600, 330, 13100, 1500, 560, 12930, 2250};
        reserve = {200, 13200, 5210, 330, 13100, 6080, 560, 12930, 6810};
        break;
    case 4:
        room = {220, 1100, 700, 330, 950, 1600, 560, 800, 2300};
        reserve = {200, 1050, 5310, 330, 950, 6180, 560, 800, 6860};
        break;
    case 6:
        room = {12400, 1100, 700, 12510, 950, 1600, 12740, 800, 2300};
        reserve = {12380, 1050, 5310, 12510, 950, 6180, 12740, 800, 6860};
        break;
    default:
        return {};
    }
    // Even templates have reservation panels; for odd ones reserve stays all zeros and is never
    // used.
    const bool reservations = t % 2 == 0;
    QList<PanelPlace> out;
    // Each room is immediately followed by its reservation panel, which is the order the header
    // promises.
    for (int position = 1; position <= 2; ++position) {
        out << place(position, false, position, room, 16, 1000, rows);
        if (reservations)
            out << place(position, true, position, reserve, 14, 1000, rows);
    }
    return out;
}

// Three or four rooms: two columns, an upper and a lower panel in each.
QList<PanelPlace> fourRooms(int n) {
    const ColumnSet upper{220, 13200, 600, 330, 13100, 1500, 560, 12930, 2250};
    const ColumnSet lower{220, 13200, 5160, 330, 13100, 6060, 560, 12930, 6810};
    QList<PanelPlace> out;
    for (int position = 1; position <= n; ++position) {
        // Positions 1 and 2 fill column 1 and positions 3 and 4 fill column 2, with odd positions
        // on top. With n = 3, the lower panel of column 2 stays empty.
        const int column = position <= 2 ? 1 : 2;
        const bool top = position % 2 == 1;
        out << place(position, false, column, top ? upper : lower, 16, 1000, 4);
    }
    return out;
}

} // namespace

int RowsPerPanel(int n, int t) {
    // One room: templates 1 and 3 have 10 rows and template 2 has 4. With two rooms, odd templates
    // have 10 and even (reservation) templates have 4, since those share the height with a
    // reservation panel.
    if (n == 1)
        return (t == 1 || t == 3) ? 10 : t == 2 ? 4 : 0;
    if (n == 2)
        return (t >= 1 && t <= 6) ? (t % 2 == 1 ? 10 : 4) : 0;
    if (n == 3 || n == 4)
        return 4;
    return 0;
}

QList<PanelPlace> TemplatePlaces(int n, int t) {
    switch (n) {
    case 1:
        return oneRoom(t);
    case 2:
        return twoRooms(t);
    case 3:
    case 4:
        return fourRooms(n);
    default:
        return {};
    }
}

int NameSizeDefault(int n, int t) {
    // The value is 18 only for one room with template 1 or 2; every other pair gives 16, including
    // pairs that have no template.
    return (n == 1 && (t == 1 || t == 2)) ? 18 : 16;
}

} // namespace screen
