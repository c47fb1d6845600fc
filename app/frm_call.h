#pragma once

#include "config/settings.h"
#include "net/message_interpreter.h"
#include "net/message_pump.h"
#include "net/message_reception.h"
#include "waiting/call_list_reader.h"
#include "waiting/wait_estimate.h"
#include "waiting/wait_table.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <QStringList>

#include <map>
#include <memory>
#include <thread>

#include "app/frm_initialize.h"
#include "app/status.h"

namespace platform {
class SingleInstance;
}
namespace voice {
class Announcer;
}
namespace screen {
class Background;
class RoomPanels;
class Ticker;
class TvProgram;
class CallPopup;
class WaitInfo;
class MenuButton;
} // namespace screen

// The main window: it covers the television screen, owns the run and everything that lives as
// long as the program.
class FrmCall : public QWidget {
    Q_OBJECT
public:
    // messagePort: the UDP port of the consultation rooms' messages; tests pass one of their own.
    explicit FrmCall(QWidget* parent = nullptr, quint16 messagePort = net::MessageReception::Port);
    ~FrmCall() override;

    // The load step. False when another display already runs (the program ends at once) or
    // when the running display's lock cannot be checked (startError() says why).
    bool load();
    QString startError() const { return startError_; }
    // Ends the display as ESC does (the TV program closed with it); for a stop by the session.
    void end() { endProgram(); }

    // Re-reads the waiting lists with the reader the settings choose. The read runs off this
    // thread while messages go on being applied; its tables, with the table changes of those
    // messages applied again on top, its redraws and its message are applied here in one step.
    // A request while a read runs starts one more read a pump tick after it.
    void rereadWaitingLists();
    bool readingWaitingLists() const { return reading_; }
    // The reading helper and its time limit per request (the defaults: kovcall-query beside the
    // program, jet::DefaultTimeoutMs); tests slow the helper down or shorten the limit.
    void setListReader(const QString& helper, int timeoutMs);
    // The menu button's action: switches between the "bar" and the "channel" screen modes.
    void MenuModeSwitch();
    // Draws waiting table SpData(table) into room panel `panel`; mode "Call" marks the drawing
    // that follows a call and goes on to the call popup; the current-patient box then shows
    // the called patient's name (Call.CallName). Within a pump tick a panel is drawn once, at the
    // tick's end or before a call, however many messages changed it.
    void RoomListDraw(int table, int panel, const QString& mode);
    // Shows the last call (popup or panel over the ticker) and starts its announcement.
    void CallPopupShow();

    FrmInitialize* initializeWindow() const { return FrmInitialize_; }
    screen::CallPopup* callPopup() const { return callPopup_; }
    voice::Announcer* announcer() const { return announcer_; }
    screen::RoomPanels* roomPanels() const { return panels_; }
    net::MessageReception* messageReception() const { return reception_; }
    net::MessagePump* messagePump() const { return pump_; }
    net::MessageInterpreter* messageInterpreter() const { return interpreter_; }
    screen::Background* background() const { return background_; }
    screen::WaitInfo* waitInfo() const { return waitInfo_; }
    // The times each room called today, for the estimated waits.
    waiting::CallPace& callPace() { return callPace_; }
    // The number waiting and the estimate of the room of a table (its own or its reservation
    // table), now.
    waiting::WaitEstimate waitEstimate(int table) const;
    // What the display tells installers; main() keeps the status file of the running display.
    app::Status& status() { return status_; }
    // The settings the display runs on: read at the load step and after a Save of the settings
    // dialog; every part of the screen, the messages and the announcer read these.
    const config::Settings& settings() const { return settings_; }

    // Sizes the screen by [화면크기설정] 화면맞춤 (settings().screenFitted): 0 (or none) draws the
    // 1024 x 768 design as written; 1 scales it by one factor to fill the screen the window is on,
    // centred, the rest in the background's edge colour. Everything on the main screen and the call
    // popup is laid out again, so a save in the settings dialog takes effect at once.
    void applyFit();

    // The waiting tables SpData(0..7).
    waiting::SpData SpData;
    // The last called patient (Call.CallName, Call.CallRoom, ...).
    net::CallFields Call;
    // True while the settings dialog is open; the main window then ignores keys.
    bool CallSetShow = false;
    // False: the next MenuModeSwitch sets "bar"; true: "channel".
    bool modeFlag = false;

    QTimer* Timer2;
    QTimer* Timer4;
    QTimer* Timer5;
    QTimer* Timer6;
    QTimer* Timer8;
    QTimer* Timer_Sound;

signals:
    // Emitted when the display has ended (ESC); the application quits on it.
    void ended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createElements();
    void createTimers();
    void createMessages(quint16 port);
    void SocketBind();
    void keyDown(int key);
    void endProgram();
    void showSettingsDialog();
    // The ticker's text and speed from the settings.
    void applyGuidance();
    // Everything of the screen the settings decide: logo, room panels and their fonts, captions,
    // call wait, background time, call pictures. Run by the load and after a save.
    void applyScreenSettings();
    // After a save in the settings dialog: the running display takes every setting at once;
    // the new screen shows in one step once the waiting lists have been re-read.
    void applySavedSettings();
    void revealNewScreen();
    // Starts the TV program of the settings and remembers its command.
    void startTvProgram(const QString& command);

    void Timer2_Timer();
    void Timer4_Timer();
    void Timer5_Timer();
    void Timer6_Timer();
    void Timer8_Timer();
    // The end of a pump tick: the panels its messages changed are drawn, the received sound is
    // played once, the status takes the last message.
    void finishTick();
    void drawPendingLists();
    // Messages were dropped in a burst that has now passed: the lists are read again.
    void repairLists(long long kernelDropped, long long queueDropped);

    void applyWindowShape(bool channelMode);
    void placeTicker(bool channelMode);
    // Beside a design fitted to a larger screen, the window shows the background's edge colour.
    void colourEdges();
    void keepAboveOtherPrograms();
    void showTvProgramError(const QString& command, const QString& reason);
    // A settings file that could not be read or written, told once in the message window.
    void showSettingsProblem();

    void ImgBack_MouseDown(QMouseEvent* e);
    void ImgBack_MouseMove(QMouseEvent* e);
    void ImgBack_DblClick();

    void applyListRead(const waiting::ListReadResult& r);
    // hint: a line for the installer, told on its own line of standard error and under the
    // error on screen.
    void showReadError(const QString& error, const QString& hint);
    QPointer<QMessageBox> readError_;
    // An error message on screen: the status names it until it is closed.
    void showScreenError(QMessageBox* box);
    void noteScreenErrors();
    void noteShownPanels();
    // Room tables and the panels that show them.
    QList<std::pair<int, int>> roomTablePanels() const;
    // After a table changed: the number waiting and the estimate of its room, for the status
    // and, when shown, on the screen.
    void noteWaiting(int table);
    void noteAllWaiting();

    config::Settings settings_;
    QString settingsProblem_;
    app::Status status_;
    QDateTime readStarted_;
    QElapsedTimer readClock_;

    bool reading_ = false;
    bool revealAfterRead_ = false;
    QString tvCommand_;
    bool rereadPending_ = false;
    // Runs from a read's end for one pump tick: reads never follow each other back to back.
    QTimer readGap_{this};
    // Drops the next read repairs, and those the running read repairs.
    struct Drops {
        long long kernel = 0;
        long long queue = 0;
    };
    Drops repairPending_;
    Drops repairInRead_;
    // Within a pump tick: panels to draw at its end, the received sound to play.
    bool inTick_ = false;
    struct PendingDraw {
        int table;
        QString mode;
    };
    std::map<int, PendingDraw> pendingDraws_;
    QString pendingSound_;
    QString lastMessage_;
    // The messages applied while the read runs, for its result.
    QStringList appliedDuringRead_;
    QString readHelper_;
    int readTimeoutMs_;
    std::thread readThread_;
    bool start_sw = false;
    QString startError_;
    bool ending_ = false;
    std::unique_ptr<platform::SingleInstance> instance_;
    QPointer<FrmInitialize> FrmInitialize_;

    QWidget* pnlEdges = nullptr;
    QWidget* pnlBack = nullptr;
    QLabel* ImgBack = nullptr;
    QLabel* pnlLogo = nullptr;
    screen::Ticker* pnlHosInfo = nullptr;
    screen::MenuButton* cmdMnuView = nullptr;
    screen::CallPopup* callPopup_ = nullptr;
    voice::Announcer* announcer_ = nullptr;
    QWidget* pnlImgBack = nullptr;
    QLabel* ImgImage = nullptr;
    screen::RoomPanels* panels_ = nullptr;
    screen::TvProgram* tv_ = nullptr;
    net::MessageReception* reception_ = nullptr;
    net::MessagePump* pump_ = nullptr;
    net::MessageInterpreter* interpreter_ = nullptr;
    screen::Background* background_ = nullptr;
    screen::WaitInfo* waitInfo_ = nullptr;
    waiting::CallPace callPace_;
    std::map<int, waiting::WaitEstimate> roomWaits_; // by the room's own table

    QPointF dragOrigin_;
    bool dragLocked_ = false; // the window was locked at the last press
    bool skipMove_ = false;
};
