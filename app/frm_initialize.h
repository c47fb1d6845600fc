#pragma once

#include <QLabel>
#include <QWidget>

// The start-up window: progress lines while the display prepares itself.
class FrmInitialize : public QWidget {
    Q_OBJECT
public:
    explicit FrmInitialize(QWidget* parent = nullptr);

    // Load step: address label, place centred over the main window's rectangle, rounded shape,
    // the start sound (a Windows path; none when empty). Runs once, at the first use of the
    // window.
    void load(const QRect& mainWindow, const QString& localAddress, const QString& startSound);
    bool loaded() const { return loaded_; }

    void setProgress(const QString& text);

signals:
    void escapePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* ImgInitialize;
    QLabel* lbIng;
    QLabel* lblMyIp;
    bool loaded_ = false;
};
