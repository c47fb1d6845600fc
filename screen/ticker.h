#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QFrame>
#include <QPixmap>
#include <QTimer>

#include <climits>

namespace screen {

// The guidance ticker pnlHosInfo: a bar whose caption runs from right to left, continuously and
// by itself, at a pace set by its speed value (smaller is faster). The text is drawn once into
// a picture and only moved while it runs, and the ticker stops drawing while it is hidden.
class Ticker : public QFrame {
    Q_OBJECT
public:
    static constexpr int DefaultSpeed = 30;

    explicit Ticker(QWidget* parent = nullptr);

    void setCaption(const QString& text);
    QString caption() const { return caption_; }
    // Smaller is faster; 0 or less runs at the default speed.
    void setSpeed(int speed);
    int speed() const { return speed_; }

    // Pixels per second of a speed value: 2000 / speed, that is two pixels every `speed`
    // milliseconds; the default 30 runs at about 67 pixels (under two characters of the
    // 28-point text) per second. Frames come at most every 40 ms, each moving whole pixels: the
    // default moves three pixels every 45 ms. On a screen the design is fitted to, the pixels
    // are the design's (units.h), so the text keeps its time across the ticker.
    static double pace(int speed);
    // Left edges, in pixels of the ticker, of the copies of the text visible `ms` milliseconds
    // after the ticker started: the first copy enters at the right edge, and each next copy
    // follows a third of the bar behind the one before.
    QList<int> textLefts(qint64 ms) const;
    // Width of the caption as drawn.
    int textWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void step();
    void restart();
    void renderText();
    int period() const;

    QString caption_;
    int speed_ = DefaultSpeed;
    QPixmap text_;
    int textWidth_ = 0;
    QTimer frame_;
    QElapsedTimer clock_;
    qint64 shownAt_ = 0;
    int drawnFirst_ = INT_MIN;
};

// Moves the ticker to a rectangle of layout units and gives it a font and a text colour; the
// caption and the run stay as they are.
void TickerMove(Ticker* ticker, int left, int top, int width, int height, const QString& font,
                double size, const QColor& colour);

} // namespace screen
