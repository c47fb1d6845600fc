/*
 * Builds the fonts and pictures of the main screen at the size of the screen the design is fitted
 * to, and sets text colours. screenFont and screenPicture pass through the scale from units.h;
 * fontOf keeps the family's default size when points is zero or less.
 */
#include "screen/look.h"

#include "screen/units.h"

#include <QPalette>
#include <QWidget>

namespace screen {

QFont fontOf(const QString& family, double points, bool bold) {
    QFont f(family);
    if (points > 0)
        f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QFont screenFont(const QString& family, double points, bool bold) {
    return fontOf(family, scaledPoints(points), bold);
}

QPixmap screenPicture(const QPixmap& design) {
    if (design.isNull() || scale() == 1.0)
        return design;
    // The size in device-independent pixels is scaled, then multiplied by the pixel ratio, so a
    // high-density picture keeps its density after scaling.
    const QSize own = design.deviceIndependentSize().toSize();
    return design.scaled(QSize(scaled(own.width()), scaled(own.height())) *
                             design.devicePixelRatio(),
                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void setTextColour(QWidget* widget, const QColor& colour) {
    // Comparing first skips setPalette, and the palette-change event it sends, when nothing would
    // change.
    if (widget->palette().color(QPalette::WindowText) == colour)
        return;
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, colour);
    widget->setPalette(pal);
}

} // namespace screen
