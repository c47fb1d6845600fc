#pragma once

#include <QRect>
#include <QSize>

#include <cmath>

// Positions and sizes of the screen are given in layout units of 1/1440 inch, 15 to the pixel of
// the 1024 x 768 television picture. Every element goes through these, so the whole screen can be
// scaled in one place: a display fitted to a larger television draws the design at one factor.
namespace screen {

constexpr int UnitsPerPixel = 15;
constexpr int DesignWidth = 1024;
constexpr int DesignHeight = 768;

// The factor the main screen is drawn at; 1 draws the written 1024 x 768 pixels.
double scale();
void setScale(double factor);
// The largest factor at which the whole design fits on a screen of the given size.
double FitScale(const QSize& screenSize);

// A pixel of the 1024 x 768 design on the screen. Edges are rounded, so elements that touch in
// the design touch on the screen too.
inline int scaled(int designPixels) {
    const double s = scale();
    return s == 1.0 ? designPixels : int(std::lround(designPixels * s));
}
// A rectangle of the design, its edges scaled (the width follows from them).
inline QRect scaledRect(const QRect& design) {
    const int left = scaled(design.x());
    const int top = scaled(design.y());
    return QRect(left, top, scaled(design.x() + design.width()) - left,
                 scaled(design.y() + design.height()) - top);
}
// The design pixel under a screen pixel; the inverse of scaled().
inline int unscaled(int screenPixels) {
    const double s = scale();
    return s == 1.0 ? screenPixels : int(std::lround(screenPixels / s));
}
// Font sizes grow with the screen, so text is drawn at its size there rather than stretched.
inline double scaledPoints(double points) {
    return points * scale();
}

// Layout units in pixels of the 1024 x 768 design, whatever the screen; for windows that are
// not scaled with it.
inline int designPx(int units) {
    return units / UnitsPerPixel;
}
inline QRect designPxRect(int left, int top, int width, int height) {
    return QRect(designPx(left), designPx(top), designPx(width), designPx(height));
}
// Layout units on the screen.
inline int px(int units) {
    return scaled(designPx(units));
}
// Screen pixels in layout units of the design.
inline int units(int pixels) {
    return unscaled(pixels) * UnitsPerPixel;
}
inline QRect pxRect(int left, int top, int width, int height) {
    return scaledRect(designPxRect(left, top, width, height));
}

} // namespace screen
