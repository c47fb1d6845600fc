#pragma once

#include <QString>

// Keeps the X server from blanking the screen (screen saver and display power management) while
// the object lives, and gives the settings back when it ends.
namespace platform {

class ScreenBlankHold {
public:
    // stateFile remembers the settings found at start, so a display that ended without giving
    // them back (a crash, kill -9) is followed by one that restores the real ones.
    explicit ScreenBlankHold(const QString& stateFile);
    ~ScreenBlankHold();
    ScreenBlankHold(const ScreenBlankHold&) = delete;
    ScreenBlankHold& operator=(const ScreenBlankHold&) = delete;

    // False when no X server could be reached.
    bool holding() const { return display_ != nullptr; }

private:
    void* display_ = nullptr; // our own connection: the suspension ends with it, even on a crash
    QString stateFile_;
    int timeout_ = 0, interval_ = 0, preferBlanking_ = 0, allowExposures_ = 0;
    bool dpms_ = false;        // the server has the DPMS extension
    bool dpmsEnabled_ = false; // as found
};

} // namespace platform
