#include "app/first_start.h"
#include "app/main_window.h"
#include "app/options.h"
#include "app/status.h"
#include "config/ini_file.h"
#include "platform/event_log.h"
#include "platform/fonts.h"
#include "platform/screen_blank.h"
#include "platform/terminate_signal.h"

#include <QApplication>
#include <QDateTime>
#include <QTimer>

#include <optional>

int main(int argc, char* argv[]) {
    if (const int status = app::answerInfoOptions(argc, argv); status >= 0)
        return status;
    // With shared memory Qt waits for the X server before every frame of the ticker; plain
    // requests cost the idle display about a third less CPU.
    qputenv("QT_XCB_NO_MITSHM", "1");
    platform::logQtMessages();
    QApplication app(argc, argv);
    app.setApplicationName("kovcall");
    app.setQuitOnLastWindowClosed(false);
    platform::installKoreanFontSubstitutes();

    app::DrawDefaultPicturesIfNone();
    app::MainWindow display;
    QObject::connect(&display, &app::MainWindow::ended, &app, [] { QCoreApplication::exit(0); });
    if (!display.load()) {
        if (display.startError().isEmpty())
            return 0; // another display runs
        platform::logEvent(display.startError());
        return 1;
    }
    // Only the display that holds the lock keeps the status file; what a crash in the middle of
    // a replacement left beside it can go.
    config::removeLeftoverTempFiles(app::statusFilePath());
    app::StatusWriter status(display.status(), app::statusFilePath());
    std::optional<platform::ScreenBlankHold> noBlanking;
    if (QGuiApplication::platformName() == "xcb")
        noBlanking.emplace(app::stateFolder() + "/screen-saver");
    app::VoiceFolderBuild voices;
    // Ended by ESC or stopped by the session, the display says so: a status file naming a
    // process that is gone tells of a crash.
    const auto markEnded = [&] {
        display.status().setEnded(QDateTime::currentDateTime());
        status.flush();
    };
    platform::quitOnTerminateSignal([&] {
        noBlanking.reset();
        markEnded();
        display.end();
    });
    // A sign of life once a minute from the screen's thread, so --status can tell a display
    // that hangs from one that has nothing to report.
    QTimer alive;
    QObject::connect(&alive, &QTimer::timeout, &app,
                     [&] { display.status().setAlive(QDateTime::currentDateTime()); });
    alive.start(app::Status::AliveIntervalMs);
    const int exitStatus = app.exec();
    markEnded();
    return exitStatus;
}
