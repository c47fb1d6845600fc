#include "app/main_window.h"

#include "app/call_presenter.h"
#include "app/list_read_controller.h"
#include "app/message_effects.h"
#include "app/screen_errors.h"
#include "app/screen_modes.h"
#include "app/settings_applier.h"
#include "app/startup_sequence.h"
#include "app/tv_program_control.h"
#include "app/wait_figures.h"
#include "app/window_placement.h"
#include "config/ini_file.h"
#include "config/kovcall.h"
#include "net/message_pump.h"
#include "platform/event_log.h"
#include "platform/key_repeat.h"
#include "platform/single_instance.h"
#include "platform/sound.h"
#include "platform/winpath.h"
#include "screen/background.h"
#include "screen/call_popup.h"
#include "screen/room_panels.h"
#include "screen/units.h"
#include "settings_dialog/frm_call_set.h"
#include "voice/syllable_table.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>

using screen::px;

namespace app {

namespace {

const char* const ProgramFolder = "c:\\dudaruvar";

} // namespace

MainWindow::MainWindow(QWidget* parent, quint16 messagePort)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), screen_(this, settings_),
      reception_(new net::MessageReception(messagePort, this)),
      pump_(new net::MessagePump(*reception_, this)),
      interpreter_(new net::MessageInterpreter(tables_, lastCall_, settings_, this)),
      errors_(new ScreenErrors(*this, status_, this)),
      waits_(
          new WaitFigures(tables_, settings_, *screen_.panels, *screen_.waitInfo, status_, this)),
      calls_(new CallPresenter(settings_, *screen_.callPopup, *pump_, this)),
      effects_(
          new MessageEffects(tables_, lastCall_, *screen_.panels, *waits_, *calls_, status_, this)),
      reads_(new ListReadController(tables_, lastCall_, settings_, status_, this)),
      placement_(new WindowPlacement(*this, settings_, screen_, this)),
      modes_(new ScreenModes(screen_, *placement_, this)),
      tv_(new TvProgramControl(settings_, this)),
      applier_(new SettingsApplier(
          settings_, *this,
          {screen_, *placement_, *modes_, *waits_, *calls_, *reads_, *tv_, *errors_, status_},
          this)),
      startup_(new StartupSequence(*this, this)) {
    setObjectName("FrmCall");
    setWindowTitle(QString::fromUtf8("Kov 대기자시스템 (Version 3.0)"));
    setFixedSize(px(15360), px(11520));
    wireMessages();
    wireParts();
    qApp->installEventFilter(this);
    // A held ESC ends nothing: the display acts on a key once per press, and the rest of a
    // press that closed a dialog never reaches it.
    platform::KeyRepeatGuard::instance()->actOncePerPress(this);
}

MainWindow::~MainWindow() = default;

voice::Announcer* MainWindow::announcer() const {
    return calls_->announcer();
}

// The road of a message: reception queues it, the pump hands it to the interpreter, which
// changes the tables and the last call and says what is to be drawn, shown and heard.
void MainWindow::wireMessages() {
    // Before the interpreter applies it: the tick and a running read know of the message.
    connect(pump_, &net::MessagePump::messageTaken, effects_, &MessageEffects::messageTaken);
    connect(pump_, &net::MessagePump::messageTaken, reads_, &ListReadController::noteApplied);
    connect(pump_, &net::MessagePump::messageTaken, interpreter_,
            &net::MessageInterpreter::MessageDispatch);
    connect(pump_, &net::MessagePump::tickDone, effects_, &MessageEffects::finishTick);
    connect(pump_, &net::MessagePump::repairDue, reads_, &ListReadController::repair);
    connect(reception_, &net::MessageReception::messagesDropped, this, [this] {
        status_.setDropped(reception_->kernelDropped(), reception_->dropped(),
                           QDateTime::currentDateTime());
    });

    connect(interpreter_, &net::MessageInterpreter::drawRoomList, effects_,
            &MessageEffects::drawList);
    connect(interpreter_, &net::MessageInterpreter::clearCurrentPatient, this,
            [this](int panel, const QString& name) {
                QLabel* box = screen_.panels->pnlNm(panel);
                if (box && screen::RoomPanels::nameOf(box) == name)
                    box->clear();
            });
    connect(interpreter_, &net::MessageInterpreter::patientCalled, this,
            [this](int table) { waits_->noteCall(table, pump_->takenReceivedAt()); });
    connect(interpreter_, &net::MessageInterpreter::hideCallPanel, screen_.callPopup,
            &screen::CallPopup::hidePanel);
    connect(interpreter_, &net::MessageInterpreter::rereadWaitingLists, reads_,
            &ListReadController::reread);
    connect(interpreter_, &net::MessageInterpreter::playReceivedSound, effects_,
            &MessageEffects::playReceivedSound);
}

void MainWindow::wireParts() {
    connect(reads_, &ListReadController::tablesReplaced, effects_, &MessageEffects::drawRead);
    connect(reads_, &ListReadController::readFailed, errors_, &ScreenErrors::listReadFailed);
    connect(reads_, &ListReadController::readsSettled, applier_, &SettingsApplier::revealNewScreen);

    // The periodic read waits while a call comes on screen.
    connect(calls_, &CallPresenter::presenting, this,
            [this](const QString& name, const QString& room) {
                reads_->holdPeriodicRead();
                status_.setLastCall(QDateTime::currentDateTime(), name, room);
            });
    connect(calls_, &CallPresenter::presented, reads_, &ListReadController::restartPeriodicRead);
    connect(screen_.callPopup, &screen::CallPopup::panelShownChanged, modes_,
            &ScreenModes::applyShape);

    connect(tv_, &TvProgramControl::startFailed, errors_, &ScreenErrors::tvProgramFailed);
    connect(applier_, &SettingsApplier::progress, startup_, &StartupSequence::progress);
    connect(screen_.panels, &screen::RoomPanels::progress, startup_, &StartupSequence::progress);

    connect(startup_, &StartupSequence::escapePressed, this, [this] {
        ending_ = true;
        placement_->ending();
        emit ended();
    });
    connect(startup_, &StartupSequence::listsWanted, reads_, &ListReadController::reread);
    connect(startup_, &StartupSequence::runningBegins, this, [this] {
        screen_.background->restartTicks();
        pump_->start();
        // The start-up period holds the messages as a call's popup does.
        calls_->holdMessages();
    });
    connect(startup_, &StartupSequence::tvProgramWanted, tv_,
            qOverload<>(&TvProgramControl::start));
    connect(startup_, &StartupSequence::mainWindowShown, errors_,
            &ScreenErrors::showSettingsProblem);
}

bool MainWindow::load() {
    if (loaded_)
        return true;
    loaded_ = true;

    // The lock lives in the program folder, so the folder is made first when it is new.
    if (!platform::folderExists(ProgramFolder))
        platform::createFolder("c:\\DudAruvAR");
    instance_ = std::make_unique<platform::SingleInstance>(
        platform::localPath(QString(ProgramFolder) + "\\kovcall.lock"));
    const platform::SingleInstance::Result lock = instance_->acquire(&startError_);
    if (lock != platform::SingleInstance::Result::Acquired) {
        for (QTimer* t : findChildren<QTimer*>())
            t->stop();
        return false;
    }

    KovCall::IniPath = "c:\\dudaruvar\\KovCall.ini";
    // Holding the lock, no other display writes the settings: what a write cut short by a
    // crash left beside the file can go.
    config::IniFile(platform::localPath(KovCall::IniPath)).removeLeftoverTempFiles();

    // The first-run values hold whether or not the file takes them; a file that cannot be read
    // or written is told, and the display runs on what it would have written.
    const QSize screenSize = screen() ? screen()->geometry().size() : QSize();
    const QSize design(1024, 768);
    const config::StartedSettings started =
        config::StartSettings(screenSize.expandedTo(design) == screenSize && screenSize != design);
    settings_ = started.settings;
    if (!started.problem.isEmpty()) {
        platform::logEvent(started.problem);
        status_.setSettingsError(started.problem);
        errors_->holdSettingsProblem(started.problemMessage);
    }

    placement_->applyFit();
    placement_->moveToStoredPosition();
    applier_->applyGuidance();
    reception_->clearQueue();

    KovCall::AppPath = QCoreApplication::applicationDirPath();
    while (KovCall::AppPath.size() > 1 && KovCall::AppPath.endsWith('/'))
        KovCall::AppPath.chop(1);

    startup_->openWindow(net::MessageReception::localAddress(), settings_.startSound);
    startup_->progress(QString::fromUtf8("진료실 설정중.."));
    applier_->applyScreen();
    startup_->begin();

    noteSoundServer();
    modes_->switchMode();
    bindSocket();
    WaveRes::SyllableTableLoad();
    return true;
}

void MainWindow::noteSoundServer() {
    platform::Sound& sound = platform::Sound::instance();
    connect(&sound, &platform::Sound::serverChanged, this, [this](platform::Sound::Server s) {
        using S = Status::SoundServer;
        const S state = s == platform::Sound::Server::Reachable     ? S::Reachable
                        : s == platform::Sound::Server::Unreachable ? S::Unreachable
                        : s == platform::Sound::Server::Failing     ? S::Failing
                                                                    : S::Unknown;
        status_.setSoundServer(state, QDateTime::currentDateTime());
    });
    sound.checkServer();
}

void MainWindow::bindSocket() {
    if (reception_->SocketBound)
        return;
    const QString error = reception_->SocketBind();
    // The message does not hold up the start of an unattended display.
    if (!error.isEmpty())
        errors_->socketBindFailed(error);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // The main window sees key presses before any of its elements.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat())
                keyDown(key->key());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::keyDown(int key) {
    if (settingsDialogOpen_ || ending_)
        return;
    switch (key) {
    case Qt::Key_Escape:
        endProgram();
        break;
    case Qt::Key_F2:
        showSettingsDialog();
        break;
    case Qt::Key_F5:
        reads_->reread();
        break;
    case Qt::Key_F12:
        modes_->switchMode();
        break;
    default:
        break;
    }
}

void MainWindow::endProgram() {
    config::WriteExitPosition(settings_, screen::units(x()), screen::units(y()));
    ending_ = true;
    placement_->ending();
    pump_->stop();
    for (QTimer* t : findChildren<QTimer*>())
        t->stop();
    tv_->close();
    emit ended();
}

void MainWindow::showSettingsDialog() {
    placement_->settingsDialogOpening();
    settingsDialogOpen_ = true;
    // Modal, while the timers, the ticker and the messages go on behind it; however it closes,
    // the main window takes the keys and the top again.
    FrmCallSet dialog(this);
    connect(&dialog, &FrmCallSet::settingsSaved, applier_, &SettingsApplier::applySaved);
    connect(&dialog, &FrmCallSet::windowUnlocked, this, [this] { settings_.windowLocked = false; });
    dialog.exec();
    settingsDialogOpen_ = false;
    placement_->settingsDialogClosed();
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        placement_->windowActivated();
    if (event->type() == QEvent::WindowStateChange)
        placement_->windowStateChanged();
    QWidget::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Only ESC ends the display; a close request from outside is refused.
    if (!ending_)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

} // namespace app
