/*
 * Paints the cmdMnuView button itself: a rounded fill graded from top to bottom whose colours turn
 * darker when pressed, a pale frame, a thin top highlight and a white caption that drops one pixel
 * while the button is down. The constructor calls applyScale once to take the caption font for the
 * current scale.
 */
#include "screen/menu_button.h"

#include "screen/look.h"
#include "screen/units.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace screen {

MenuButton::MenuButton(QWidget* parent) : QPushButton(parent) {
    setObjectName("cmdMnuView");
    setFocusPolicy(Qt::NoFocus); // the main window keeps every key
    applyScale();
    setCursor(Qt::PointingHandCursor);
}

void MenuButton::applyScale() {
    setFont(screenFont(QString::fromUtf8("굴림"), 9, true));
}

void MenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel centres the one-pixel antialiased pen on whole pixels, so the
    // frame is not smeared across two pixel rows.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool down = isDown();
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, down ? QColor(18, 74, 104) : QColor(64, 148, 184));
    fill.setColorAt(0.5, down ? QColor(22, 88, 122) : QColor(31, 113, 150));
    fill.setColorAt(1, down ? QColor(40, 120, 156) : QColor(16, 78, 108));
    QPainterPath path;
    // The corner radius grows with the scale, so the button keeps its shape on larger screens.
    const qreal corner = 4 * scale();
    path.addRoundedRect(r, corner, corner);
    p.fillPath(path, fill);
    p.setPen(QPen(QColor(200, 232, 244, down ? 90 : 170), 1));
    p.drawPath(path);
    // A thin highlight along the top edge gives the bevel.
    p.setPen(QPen(QColor(255, 255, 255, down ? 30 : 90), 1));
    p.drawLine(QPointF(r.left() + corner, r.top() + 1.5),
               QPointF(r.right() - corner, r.top() + 1.5));
    p.setPen(Qt::white);
    p.setFont(font());
    // The caption is centred in the full rectangle, not the inset one, and moves down one pixel
    // while pressed so the button looks pushed in.
    p.drawText(rect().translated(0, down ? 1 : 0), Qt::AlignCenter, text());
}

} // namespace screen
