#pragma once

#include <QSize>
#include <QString>

// The confirmation window's fixed layout, in layout units (15 to the pixel), shared by the window
// and by the drawing of its default pictures so the two always agree.
namespace confirm {

inline constexpr int WindowWidth = 5540;
inline constexpr int PanelLeft = 240;
inline constexpr int PanelTop = 600;
inline constexpr int PanelWidth = 5085;
inline constexpr int ButtonWidth = 705;
inline constexpr int ButtonHeight = 275;
inline constexpr int TitleLeft = 510;
inline constexpr int TitleTop = 120;
// How far a pressed button moves down.
inline constexpr int PressOffset = 10;
inline constexpr int YesLeft = 1980;
inline constexpr int NoLeft = 2790;
// Corner ellipses of the window's shape, in pixels.
inline constexpr int CornerEllipse = 30;

struct MsgSize {
    int height;      // window
    int buttonTop;   // the button row
    int panelHeight; // the message panel
    QSize picture;   // the background picture, in pixels
};

// Size modes 1..4 at index mode - 1.
inline constexpr MsgSize MsgSizes[4] = {
    {1350, 915, 180, {368, 87}},
    {2030, 1605, 900, {368, 135}},
    {2800, 2355, 1650, {368, 185}},
    {5600, 4905, 4050, {368, 363}},
};

// Pixels of a length in layout units, rounded to the nearest pixel as the window system places
// windows. Truncating would swallow the 10-unit press offset (two thirds of a pixel).
inline constexpr int pxRound(int units) {
    return (2 * units + 15) / 30;
}

// The button picture, the size of a button.
inline constexpr QSize ButtonPictureSize{pxRound(ButtonWidth), pxRound(ButtonHeight)};

// Files of the pictures in the picture folder; a site may put its own there.
inline QString BackgroundFile(int sizeMode) {
    return QStringLiteral("MsgBg%1.gif").arg(sizeMode);
}
inline const QString ButtonFile = QStringLiteral("MsgBtn.gif");

} // namespace confirm
