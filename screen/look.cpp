#include "look.h"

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

void setTextColour(QWidget* widget, const QColor& colour) {
    if (widget->palette().color(QPalette::WindowText) == colour)
        return;
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, colour);
    widget->setPalette(pal);
}

} // namespace screen
