#pragma once

#include <QObject>
#include <QString>

namespace app {

struct MainScreen;
class WindowPlacement;

// The two screen modes the mode button (cmdMnuView) and F12 switch between: "bar", the guidance
// ticker along the bottom, and "channel", the ticker at the lower right with the TV program
// seen below the opening as well. The mode sets where the ticker runs, the window's shape and the
// background picture; the button's caption names the other mode.
class ScreenModes : public QObject {
    Q_OBJECT
public:
    ScreenModes(MainScreen& screen, WindowPlacement& placement, QObject* parent = nullptr);

    // Sets the other mode (MenuModeSwitch); the first switch, at start-up, sets "bar".
    void switchMode();
    // The mode on screen is "channel".
    bool channel() const { return !nextIsChannel_; }
    // The mode's word in the background picture's name.
    QString modeWord() const { return channel() ? "channel" : "bar"; }

    // The ticker where the mode on screen has it.
    void placeTicker();
    // The window's shape and the background picture of the mode on screen, for the settings as
    // they are now.
    void applyShape();
    void reloadBackground();

private:
    MainScreen& screen_;
    WindowPlacement& placement_;
    bool nextIsChannel_ = false;
};

} // namespace app
