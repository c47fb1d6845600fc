#pragma once

#include "config/settings.h"

#include <QObject>
#include <QPointF>

class QMouseEvent;
class QWidget;

namespace app {

struct MainScreen;

// Where the main window stands and what of it is seen: its size and the design's fit to the
// screen, its shape around the TV opening, its place (the stored position, a drag on the
// background, a double-click back to the corner, the right button to minimise), and its place
// above every other window.
class WindowPlacement : public QObject {
    Q_OBJECT
public:
    // settings: the display's.
    WindowPlacement(QWidget& window, const config::Settings& settings, MainScreen& screen,
                    QObject* parent = nullptr);

    // Sizes the screen by [화면크기설정] 화면맞춤 (settings.screenFitted): 0 (or none) draws the
    // 1024 x 768 design as written; 1 scales it by one factor to fill the screen the window is on,
    // centred, the rest in the background's edge colour. Everything on the main screen and the
    // call popup is laid out again, so a save in the settings dialog takes effect at once.
    void applyFit();
    // Moves the window to the position the settings hold ([FormSet] Left, Top).
    void moveToStoredPosition();
    // Cuts the window to the shape of the screen mode for the settings' rooms and template;
    // the call panel over the ticker, while it shows, is part of it.
    void applyShape(bool channelMode);

    // While the settings dialog is open the window leaves the top-most layer and is never
    // raised nor left minimised; afterwards it takes the top again.
    void settingsDialogOpening();
    void settingsDialogClosed();
    // From the end of the run on, the window is raised no more.
    void ending() { ending_ = true; }
    // The window became the active one, or was minimised or restored.
    void windowActivated();
    void windowStateChanged();

signals:
    // The design has a new scale: what the screen modes place goes there again.
    void fitApplied();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Beside a design fitted to a larger screen, the window shows the background's edge colour.
    void colourEdges();
    // Without a window manager nothing keeps a top-most window above a program mapped after it.
    void keepAboveOtherPrograms();
    void pressed(QMouseEvent* e);
    void moved(QMouseEvent* e);
    void doubleClicked();

    QWidget& window_;
    const config::Settings& settings_;
    MainScreen& screen_;
    bool dialogOpen_ = false;
    bool ending_ = false;
    QPointF dragOrigin_;
    bool dragLocked_ = false; // the window was locked at the last press
    bool skipMove_ = false;
};

} // namespace app
