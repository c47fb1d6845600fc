#include "ticker.h"

#include <QPainter>

namespace screen {

Ticker::Ticker(QWidget* parent) : QFrame(parent) {
    setObjectName("pnlHosInfo");
}

void Ticker::setCaption(const QString& text) {
    caption_ = text;
    update();
}

void Ticker::setSpeed(int speed) {
    speed_ = speed;
}

void Ticker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, caption_);
}

} // namespace screen
