#pragma once

#include <QFrame>

namespace screen {

// The guidance ticker pnlHosInfo: a bar that scrolls its caption.
class Ticker : public QFrame {
    Q_OBJECT
public:
    explicit Ticker(QWidget* parent = nullptr);

    void setCaption(const QString& text);
    QString caption() const { return caption_; }
    // Smaller is faster.
    void setSpeed(int speed);
    int speed() const { return speed_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    int speed_ = 30;
};

} // namespace screen
