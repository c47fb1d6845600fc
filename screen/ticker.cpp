#include "screen/ticker.h"

#include "screen/look.h"
#include "screen/units.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace screen {

namespace {

// Every frame wakes the display and the X server, and that, not the drawing, is what a running
// ticker costs. Frames therefore come at most 25 times a second, like a television's own, and
// move the text by whole pixels so that every step is the same.
constexpr double ShortestFrameMs = 40;

} // namespace

Ticker::Ticker(QWidget* parent) : QFrame(parent) {
    setObjectName("pnlHosInfo");
    frame_.setParent(this);
    frame_.setObjectName("tickerFrames");
    frame_.setTimerType(Qt::PreciseTimer);
    connect(&frame_, &QTimer::timeout, this, &Ticker::step);
    setSpeed(DefaultSpeed);
}

void Ticker::setCaption(const QString& text) {
    caption_ = text;
    renderText();
    restart();
}

void Ticker::setSpeed(int speed) {
    speed_ = speed;
    const double msPerPixel = 1000.0 / pace(speed_);
    const double pixelsPerFrame = std::ceil(ShortestFrameMs / msPerPixel);
    frame_.setInterval(int(std::lround(pixelsPerFrame * msPerPixel)));
}

double Ticker::pace(int speed) {
    // On a screen the design is fitted to, the text crosses the ticker in the same time.
    return 2000.0 / (speed > 0 ? speed : DefaultSpeed) * scale();
}

int Ticker::textWidth() const {
    return textWidth_;
}

int Ticker::period() const {
    return textWidth() + std::max(1, width() / 3);
}

QList<int> Ticker::textLefts(qint64 ms) const {
    QList<int> out;
    const int w = width();
    const int t = textWidth();
    if (t <= 0 || w <= 0 || ms < 0)
        return out;
    const double travelled = pace(speed_) * double(ms) / 1000.0;
    const double p = period();
    // Copy j enters at the right edge once the text has travelled j periods.
    const auto newest = static_cast<long long>(std::floor(travelled / p));
    const double phase = travelled - double(newest) * p;
    for (long long back = 0; back <= newest; ++back) {
        const int left = int(std::floor(w - phase - double(back) * p));
        if (left + t <= 0)
            break;
        out.prepend(left);
    }
    return out;
}

void Ticker::renderText() {
    if (caption_.isEmpty()) {
        text_ = QPixmap();
        textWidth_ = 0;
        return;
    }
    const QFontMetrics m = fontMetrics();
    textWidth_ = m.horizontalAdvance(caption_);
    const qreal ratio = devicePixelRatioF();
    QPixmap pm(QSize(textWidth_, m.height()) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QPoint(0, m.ascent()), caption_);
    p.end();
    text_ = pm;
}

void Ticker::restart() {
    clock_.start();
    drawnFirst_ = INT_MIN;
    if (isVisible() && !caption_.isEmpty())
        frame_.start();
    else
        frame_.stop();
    update();
}

void Ticker::step() {
    const QList<int> lefts = textLefts(clock_.elapsed());
    const int first = lefts.isEmpty() ? INT_MIN : lefts.first();
    if (first == drawnFirst_)
        return;
    // Only the band the text runs in changes.
    const int h = text_.isNull() ? height() : int(text_.height() / text_.devicePixelRatio());
    update(0, (height() - h) / 2, width(), h);
}

void Ticker::paintEvent(QPaintEvent*) {
    const QList<int> lefts = textLefts(clock_.isValid() ? clock_.elapsed() : 0);
    drawnFirst_ = lefts.isEmpty() ? INT_MIN : lefts.first();
    if (text_.isNull())
        return;
    QPainter p(this);
    const int top = (height() - int(text_.height() / text_.devicePixelRatio())) / 2;
    for (int left : lefts)
        p.drawPixmap(left, top, text_);
}

void Ticker::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    if (!clock_.isValid())
        clock_.start();
    if (!caption_.isEmpty())
        frame_.start();
}

void Ticker::hideEvent(QHideEvent* event) {
    frame_.stop();
    QFrame::hideEvent(event);
}

void Ticker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        renderText();
        update();
    }
    QFrame::changeEvent(event);
}

void Ticker::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    update();
}

void TickerMove(Ticker* ticker, int left, int top, int width, int height, const QString& font,
                double size, const QColor& colour) {
    ticker->setGeometry(pxRect(left, top, width, height));
    ticker->setFont(screenFont(font, size, false));
    setTextColour(ticker, colour);
}

} // namespace screen
