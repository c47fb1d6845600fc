#pragma once

#include "config/settings.h"

#include <QObject>
#include <QString>

namespace screen {
class TvProgram;
}

namespace app {

// The TV program the settings name ([실행할프로그램설정] 프로그램), seen through the window's
// opening: started once at the end of start-up, started afresh when a Save names another, and
// closed with the display.
class TvProgramControl : public QObject {
    Q_OBJECT
public:
    // settings: the display's.
    explicit TvProgramControl(const config::Settings& settings, QObject* parent = nullptr);

    // Starts the program of the settings.
    void start();
    // After a Save: the program that runs gives way to another the settings now name.
    void followSettings();
    // Closes the program of the settings (its windows by their title, and the process started
    // here).
    void close();

signals:
    void startFailed(const QString& command, const QString& reason);

private:
    void start(const QString& command);

    const config::Settings& settings_;
    screen::TvProgram* program_;
    QString started_; // the command of the last start
};

} // namespace app
