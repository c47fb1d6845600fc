#pragma once

#include <QRect>

// Positions and sizes of the screen are given in layout units of 1/1440 inch, 15 to the pixel of
// the 1024 x 768 television picture. Every element goes through these, so the whole screen can be
// scaled in one place.
namespace screen {

constexpr int UnitsPerPixel = 15;

inline int px(int units) {
    return units / UnitsPerPixel;
}
inline int units(int pixels) {
    return pixels * UnitsPerPixel;
}
inline QRect pxRect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

} // namespace screen
