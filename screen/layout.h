#pragma once

#include <QList>
#include <QRect>
#include <QString>

// The layout templates of the room panels as numbers: where each room's caption, current-patient
// box and list stand for N displayed rooms and template T. Positions are layout units.
namespace screen {

constexpr int RowPitch = 720;
constexpr int ListColumnWidth = 750;
constexpr int CaptionColumnWidth = 525;
constexpr int BoxColumnWidth = 615;
// A time label stands this far right of and below its name label.
constexpr int TimeOffsetX = 50;
constexpr int TimeOffsetY = 350;
constexpr int TimeFontSize = 10;
constexpr int BoxFontSize = 16;

// Left edge of column c when column 1 starts at x and the columns step by width + gap; a gap of
// 0 keeps every column at x.
constexpr int ColumnX(int x, int width, int gap, int column) {
    return gap != 0 ? x + (width + gap) * (column - 1) : x;
}

// One panel of a template.
struct PanelPlace {
    int position = 1;         // the room's position in the room digit string, 1..4
    bool reservation = false; // the room's reservation panel (panel p + 4)
    int column = 1;
    int captionX = 0, captionGap = 0, captionY = 0, captionSize = 16;
    int boxX = 0, boxGap = 0, boxY = 0, boxWidth = 1000, boxHeight = 360;
    int listX = 0, listGap = 0, listY = 0;
    int rows = 0;

    QPoint caption() const {
        return {ColumnX(captionX, CaptionColumnWidth, captionGap, column), captionY};
    }
    QRect box() const {
        return {ColumnX(boxX, BoxColumnWidth, boxGap, column), boxY, boxWidth, boxHeight};
    }
    // Top left of the name label of row k (from 1).
    QPoint name(int k) const {
        return {ColumnX(listX, ListColumnWidth, listGap, column), listY + RowPitch * (k - 1)};
    }
    QPoint time(int k) const {
        return {ColumnX(listX + TimeOffsetX, ListColumnWidth, listGap, column),
                listY + TimeOffsetY + RowPitch * (k - 1)};
    }
};

// Rows of every room and reservation panel; 0 when N and T make no template.
int RowsPerPanel(int n, int t);

// The panels of template T for N rooms, in the order they are arranged: each room, followed by
// its reservation panel where the template has one. Empty when N and T make no template.
QList<PanelPlace> TemplatePlaces(int n, int t);

// Name size when the settings give none: larger where one room has the left strip to itself.
int NameSizeDefault(int n, int t);

} // namespace screen
