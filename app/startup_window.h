#pragma once

#include <QLabel>
#include <QWidget>

namespace app {

// The start-up window (FrmInitialize): progress lines while the display prepares itself, over
// the middle of where the main window will show.
class StartupWindow : public QWidget {
    Q_OBJECT
public:
    explicit StartupWindow(QWidget* parent = nullptr);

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
    QLabel* picture_;  // ImgInitialize
    QLabel* progress_; // lbIng
    QLabel* address_;  // lblMyIp
    bool loaded_ = false;
};

} // namespace app
