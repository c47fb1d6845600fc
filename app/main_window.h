#pragma once

#include "app/main_screen.h"
#include "app/status.h"
#include "config/settings.h"
#include "net/message_interpreter.h"
#include "net/message_pump.h"
#include "net/message_reception.h"
#include "waiting/wait_table.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace platform {
class SingleInstance;
}
namespace screen {
class Background;
class CallPopup;
class RoomPanels;
class WaitInfo;
} // namespace screen
namespace voice {
class Announcer;
}

namespace app {

class CallPresenter;
class ListReadController;
class MessageEffects;
class ScreenErrors;
class ScreenModes;
class SettingsApplier;
class StartupSequence;
class TvProgramControl;
class WaitFigures;
class WindowPlacement;

// The main window (FrmCall): it covers the television screen, owns the run and everything that
// lives as long as the program, and hands the work to its parts: the reception of the
// consultation rooms' messages and their pump, what the messages do on screen, the reads of the
// waiting lists, the calls, the screen modes and the window's place, the settings, the TV
// program and the start-up. The window itself takes the operator's keys and ends the run.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // messagePort: the UDP port of the consultation rooms' messages; tests pass one of their own.
    explicit MainWindow(QWidget* parent = nullptr,
                        quint16 messagePort = net::MessageReception::Port);
    ~MainWindow() override;

    // The load step. False when another display already runs (the program ends at once) or
    // when the running display's lock cannot be checked (startError() says why).
    bool load();
    QString startError() const { return startError_; }
    // Ends the display as ESC does (the TV program closed with it); for a stop by the session.
    void end() { endProgram(); }

    // The settings the display runs on: read at the load step and after a Save of the settings
    // dialog; every part of the screen, the messages and the announcer read these.
    const config::Settings& settings() const { return settings_; }
    // The waiting tables (SpData), which the messages and the reads change.
    waiting::SpData& waitingTables() { return tables_; }
    // The last called patient (the call fields), as the messages leave it.
    const net::CallFields& lastCall() const { return lastCall_; }
    // True while the settings dialog is open (CallSetShow); the window then ignores keys.
    bool settingsDialogOpen() const { return settingsDialogOpen_; }
    // What the display tells installers; main() keeps the status file of the running display.
    Status& status() { return status_; }

    net::MessageReception* messageReception() const { return reception_; }
    net::MessagePump* messagePump() const { return pump_; }
    net::MessageInterpreter* messageInterpreter() const { return interpreter_; }
    MessageEffects* messageEffects() const { return effects_; }
    ListReadController* listReads() const { return reads_; }
    CallPresenter* callPresenter() const { return calls_; }
    WaitFigures* waitFigures() const { return waits_; }
    ScreenModes* screenModes() const { return modes_; }
    StartupSequence* startup() const { return startup_; }

    screen::RoomPanels* roomPanels() const { return screen_.panels; }
    screen::Background* background() const { return screen_.background; }
    screen::WaitInfo* waitInfo() const { return screen_.waitInfo; }
    screen::CallPopup* callPopup() const { return screen_.callPopup; }
    voice::Announcer* announcer() const;

signals:
    // Emitted when the display has ended (ESC); the application quits on it.
    void ended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void wireMessages();
    void wireParts();
    void noteSoundServer();
    // A failed bind is told once; the lists still come from the databases.
    void bindSocket();
    void keyDown(int key);
    void endProgram();
    void showSettingsDialog();

    config::Settings settings_;
    waiting::SpData tables_;
    net::CallFields lastCall_;
    Status status_;
    MainScreen screen_;

    net::MessageReception* reception_;
    net::MessagePump* pump_;
    net::MessageInterpreter* interpreter_;
    ScreenErrors* errors_;
    WaitFigures* waits_;
    CallPresenter* calls_;
    MessageEffects* effects_;
    ListReadController* reads_;
    WindowPlacement* placement_;
    ScreenModes* modes_;
    TvProgramControl* tv_;
    SettingsApplier* applier_;
    StartupSequence* startup_;

    std::unique_ptr<platform::SingleInstance> instance_;
    QString startError_;
    bool loaded_ = false;
    bool ending_ = false;
    bool settingsDialogOpen_ = false;
};

} // namespace app
