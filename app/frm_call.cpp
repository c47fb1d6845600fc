#include "app/frm_call.h"

#include "app/frm_initialize.h"
#include "config/ini_file.h"
#include "config/kovcall.h"
#include "confirm/frm_msg.h"
#include "jet/reader.h"
#include "platform/event_log.h"
#include "platform/key_repeat.h"
#include "platform/single_instance.h"
#include "platform/sound.h"
#include "platform/window_layer.h"
#include "platform/winpath.h"
#include "platform/x11_windows.h"
#include "screen/background.h"
#include "screen/call_popup.h"
#include "screen/menu_button.h"
#include "screen/room_panels.h"
#include "screen/ticker.h"
#include "screen/tv_program.h"
#include "screen/units.h"
#include "screen/wait_info.h"
#include "screen/window_shapes.h"
#include "settings_dialog/frm_call_set.h"
#include "voice/announcer.h"
#include "voice/syllable_table.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>

using namespace KovCall;
using screen::px;
using screen::pxRect;

namespace {

const char* const ProgramFolder = "c:\\dudaruvar";

} // namespace

FrmCall::FrmCall(QWidget* parent, quint16 messagePort)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      readTimeoutMs_(jet::DefaultTimeoutMs) {
    setObjectName("FrmCall");
    setWindowTitle(QString::fromUtf8("Kov 대기자시스템 (Version 3.0)"));
    setFixedSize(px(15360), px(11520));
    createElements();
    createTimers();
    createMessages(messagePort);
    qApp->installEventFilter(this);
    // A held ESC ends nothing: the display acts on a key once per press, and the rest of a
    // press that closed a dialog never reaches it.
    platform::KeyRepeatGuard::instance()->actOncePerPress(this);
    if (QGuiApplication::platformName() == "xcb") {
        auto* watch = new platform::ForeignWindowWatch(this);
        connect(watch, &platform::ForeignWindowWatch::foreignWindowMapped, this,
                &FrmCall::keepAboveOtherPrograms);
    }
}

FrmCall::~FrmCall() {
    if (readThread_.joinable())
        readThread_.join();
    if (FrmInitialize_)
        delete FrmInitialize_;
}

void FrmCall::createElements() {
    // Below everything: what a larger screen leaves beside the fitted design. A widget of its
    // own, so its colour does not pass on to the design's elements and the message windows.
    pnlEdges = new QWidget(this);
    pnlEdges->setObjectName("pnlEdges");
    pnlEdges->setAutoFillBackground(true);
    pnlEdges->hide();
    pnlBack = new QWidget(this);
    pnlBack->setObjectName("pnlBack");
    ImgBack = new QLabel(pnlBack);
    ImgBack->setObjectName("ImgBack");
    ImgBack->setAlignment(Qt::AlignLeft | Qt::AlignTop); // drawn at its own size, not stretched
    ImgBack->installEventFilter(this);
    background_ = new screen::Background(settings_, ImgBack, this);
    connect(background_, &screen::Background::edgeColourChanged, this, &FrmCall::colourEdges);

    pnlImgBack = new QWidget(pnlBack);
    pnlImgBack->setObjectName("pnlImgBack");
    pnlImgBack->setAttribute(Qt::WA_TransparentForMouseEvents);
    pnlImgBack->setGeometry(191, 25, 992 - 191, 625 - 25);
    ImgImage = new QLabel(pnlImgBack);
    ImgImage->setObjectName("ImgImage");
    ImgImage->hide();
    tv_ = new screen::TvProgram(this);

    panels_ = new screen::RoomPanels(settings_, pnlBack);
    waitInfo_ = new screen::WaitInfo(pnlBack);
    connect(waitInfo_, &screen::WaitInfo::refreshDue, this, &FrmCall::noteAllWaiting);

    pnlLogo = new QLabel(pnlBack);
    pnlLogo->setObjectName("pnlLogo");
    pnlLogo->setAttribute(Qt::WA_TransparentForMouseEvents);
    pnlLogo->setGeometry(pxRect(13725, 9795, 1400, 1400));
    pnlLogo->hide();

    pnlHosInfo = new screen::Ticker(pnlBack);
    pnlHosInfo->setAttribute(Qt::WA_TransparentForMouseEvents);

    cmdMnuView = new screen::MenuButton(pnlBack);
    connect(cmdMnuView, &QPushButton::clicked, this, &FrmCall::MenuModeSwitch);

    callPopup_ = new screen::CallPopup(settings_, pnlBack, pnlHosInfo);
    connect(callPopup_, &screen::CallPopup::panelShownChanged, this,
            [this] { applyWindowShape(!modeFlag); });
}

void FrmCall::createTimers() {
    auto make = [this](QTimer*& t, const char* name, int interval, void (FrmCall::*tick)()) {
        t = new QTimer(this);
        t->setObjectName(name);
        t->setInterval(interval);
        connect(t, &QTimer::timeout, this, tick);
    };
    make(Timer2, "Timer2", 100, &FrmCall::Timer2_Timer);
    make(Timer4, "Timer4", 3000, &FrmCall::Timer4_Timer);
    make(Timer5, "Timer5", 10000, &FrmCall::Timer5_Timer);
    make(Timer6, "Timer6", 3000, &FrmCall::Timer6_Timer);
    make(Timer8, "Timer8", 60000, &FrmCall::Timer8_Timer);
    Timer_Sound = new QTimer(this);
    Timer_Sound->setObjectName("Timer_Sound");
    Timer_Sound->setInterval(2000);
    announcer_ = new voice::Announcer(settings_, Timer_Sound, this);
    // Running when the window loads, as the window was designed.
    for (QTimer* t : {Timer2, Timer4, Timer5, Timer8})
        t->start();
    readGap_.setSingleShot(true);
    readGap_.setInterval(net::MessagePump::TickMs);
    connect(&readGap_, &QTimer::timeout, this, [this] {
        if (rereadPending_ && !reading_) {
            rereadPending_ = false;
            rereadWaitingLists();
        }
    });
}

void FrmCall::createMessages(quint16 port) {
    reception_ = new net::MessageReception(port, this);
    pump_ = new net::MessagePump(*reception_, this);
    interpreter_ = new net::MessageInterpreter(SpData, Call, settings_, this);
    connect(pump_, &net::MessagePump::messageTaken, this, [this](const QString& m) {
        inTick_ = true;
        lastMessage_ = m;
        if (reading_)
            appliedDuringRead_ << m;
    });
    connect(pump_, &net::MessagePump::messageTaken, interpreter_,
            &net::MessageInterpreter::MessageDispatch);
    connect(pump_, &net::MessagePump::tickDone, this, &FrmCall::finishTick);
    connect(pump_, &net::MessagePump::repairDue, this, &FrmCall::repairLists);
    connect(reception_, &net::MessageReception::messagesDropped, this, [this] {
        status_.setDropped(reception_->kernelDropped(), reception_->dropped(),
                           QDateTime::currentDateTime());
    });
    connect(
        interpreter_, &net::MessageInterpreter::drawRoomList, this,
        [this](int table, int panel, const QString& mode) { RoomListDraw(table, panel, mode); });
    connect(interpreter_, &net::MessageInterpreter::clearCurrentPatient, this,
            [this](int panel, const QString& name) {
                QLabel* box = panels_->pnlNm(panel);
                if (box && screen::RoomPanels::nameOf(box) == name)
                    box->clear();
            });
    connect(interpreter_, &net::MessageInterpreter::patientCalled, this, [this](int table) {
        const bool apart = settings_.reservationsApart;
        callPace_.recordCall(waiting::RoomOfTable(table, apart), pump_->takenReceivedAt());
    });
    connect(interpreter_, &net::MessageInterpreter::hideCallPanel, this,
            [this] { callPopup_->hidePanel(); });
    connect(interpreter_, &net::MessageInterpreter::rereadWaitingLists, this,
            &FrmCall::rereadWaitingLists);
    connect(interpreter_, &net::MessageInterpreter::playReceivedSound, this,
            [this](const QString& path) {
                // Once a tick: a burst is not a burst of sounds.
                if (inTick_)
                    pendingSound_ = path;
                else
                    platform::Sound::instance().playFileAsync(path);
            });
}

void FrmCall::finishTick() {
    drawPendingLists();
    inTick_ = false;
    if (!pendingSound_.isEmpty())
        platform::Sound::instance().playFileAsync(pendingSound_);
    pendingSound_.clear();
    status_.setLastMessage(QDateTime::currentDateTime(), lastMessage_);
}

void FrmCall::drawPendingLists() {
    if (pendingDraws_.empty())
        return;
    const std::map<int, PendingDraw> draws = std::exchange(pendingDraws_, {});
    for (const auto& [panel, d] : draws) {
        if (d.table >= 0 && d.table < int(SpData.size()))
            panels_->RoomListDraw(SpData[size_t(d.table)], panel, d.mode, Call.CallName);
        noteWaiting(d.table);
    }
    noteShownPanels();
}

void FrmCall::repairLists(long long kernelDropped, long long queueDropped) {
    repairPending_.kernel += kernelDropped;
    repairPending_.queue += queueDropped;
    rereadWaitingLists();
}

// A failed bind is told once; the lists still come from the databases. The message does not
// hold up the start of an unattended display.
void FrmCall::SocketBind() {
    if (reception_->SocketBound)
        return;
    const QString error = reception_->SocketBind();
    if (error.isEmpty())
        return;
    auto* box = new QMessageBox(QMessageBox::NoIcon, "KovCall", error, QMessageBox::Ok, this);
    box->setObjectName("SocketBindError");
    showScreenError(box);
}

void FrmCall::showScreenError(QMessageBox* box) {
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    // Closed, the box is still there until it is deleted: it counts while it is not hidden.
    connect(box, &QDialog::finished, this, &FrmCall::noteScreenErrors, Qt::QueuedConnection);
    box->show();
    noteScreenErrors();
}

void FrmCall::noteScreenErrors() {
    QStringList texts;
    for (const QMessageBox* box : findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly))
        if (!box->isHidden())
            texts << box->text();
    status_.setScreenErrors(texts);
}

void FrmCall::noteShownPanels() {
    std::vector<app::Status::Panel> shown;
    const QList<std::pair<int, int>> rooms = roomTablePanels();
    for (const screen::RoomPanels::Shown& p : panels_->shown()) {
        app::Status::Panel panel;
        panel.panel = p.panel;
        panel.caption = p.caption;
        panel.rows = p.rows;
        for (const auto& [table, roomPanel] : rooms) {
            if (roomPanel != p.panel)
                continue;
            const auto it = roomWaits_.find(table);
            const waiting::WaitEstimate e =
                it != roomWaits_.end() ? it->second : waitEstimate(table);
            panel.waiting = e.waiting;
            panel.paceMinutes = e.paceMinutes;
            panel.estimateMinutes = e.estimateMinutes;
        }
        shown.push_back(panel);
    }
    status_.setPanels(shown);
}

QList<std::pair<int, int>> FrmCall::roomTablePanels() const {
    const bool apart = settings_.reservationsApart;
    const QString digits = settings_.roomDigits;
    QList<std::pair<int, int>> out;
    for (int table = 0; table < (apart ? 4 : 8); ++table)
        if (const int panel = waiting::PanelOfTable(digits, apart, table))
            out.append({table, panel});
    return out;
}

waiting::WaitEstimate FrmCall::waitEstimate(int table) const {
    const bool apart = settings_.reservationsApart;
    const int room = waiting::RoomOfTable(table, apart);
    return callPace_.estimate(room, waiting::RoomWaiting(SpData, room, apart),
                              QDateTime::currentMSecsSinceEpoch());
}

void FrmCall::noteWaiting(int table) {
    const bool apart = settings_.reservationsApart;
    const int room = waiting::RoomOfTable(table, apart);
    const waiting::WaitEstimate e = waitEstimate(room);
    roomWaits_[room] = e;
    if (!waitInfo_->isShown())
        return;
    if (const int panel = waiting::PanelOfTable(settings_.roomDigits, apart, room))
        waitInfo_->show(panel, e);
}

void FrmCall::noteAllWaiting() {
    roomWaits_.clear();
    for (const auto& [table, panel] : roomTablePanels())
        noteWaiting(table);
    noteShownPanels();
}

bool FrmCall::load() {
    if (start_sw)
        return true;
    start_sw = true;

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

    IniPath = "c:\\dudaruvar\\KovCall.ini";
    // Holding the lock, no other display writes the settings: what a write cut short by a
    // crash left beside the file can go.
    config::IniFile(platform::localPath(IniPath)).removeLeftoverTempFiles();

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
        settingsProblem_ = started.problemMessage;
    }

    applyFit();
    move(px(settings_.windowLeft), px(settings_.windowTop));

    applyGuidance();
    reception_->clearQueue();

    AppPath = QCoreApplication::applicationDirPath();
    while (AppPath.size() > 1 && AppPath.endsWith('/'))
        AppPath.chop(1);

    FrmInitialize_ = new FrmInitialize();
    connect(FrmInitialize_, &FrmInitialize::escapePressed, this, [this] {
        ending_ = true;
        emit ended();
    });
    FrmInitialize_->load(geometry(), net::MessageReception::localAddress(), settings_.startSound);
    connect(panels_, &screen::RoomPanels::progress, FrmInitialize_, &FrmInitialize::setProgress);
    FrmInitialize_->setProgress(QString::fromUtf8("진료실 설정중.."));
    applyScreenSettings();
    Timer2->start();
    Timer6->start();

    platform::Sound& sound = platform::Sound::instance();
    connect(&sound, &platform::Sound::serverChanged, this, [this](platform::Sound::Server s) {
        using S = app::Status::SoundServer;
        const S state = s == platform::Sound::Server::Reachable     ? S::Reachable
                        : s == platform::Sound::Server::Unreachable ? S::Unreachable
                        : s == platform::Sound::Server::Failing     ? S::Failing
                                                                    : S::Unknown;
        status_.setSoundServer(state, QDateTime::currentDateTime());
    });
    sound.checkServer();

    modeFlag = false;
    MenuModeSwitch();
    SocketBind();
    WaveRes::SyllableTableLoad();
    return true;
}

void FrmCall::applyFit() {
    const bool fit = settings_.screenFitted;
    const QSize screenSize = screen() ? screen()->geometry().size() : QSize();
    screen::setScale(fit ? screen::FitScale(screenSize) : 1.0);
    const QSize design(px(15360), px(11520));
    // The window covers the whole screen, so nothing of the desktop shows beside the design.
    setFixedSize(fit && !screenSize.isEmpty() ? screenSize : design);
    pnlBack->setGeometry(
        QRect(QPoint((width() - design.width()) / 2, (height() - design.height()) / 2), design));
    ImgBack->setGeometry(pnlBack->rect());
    pnlImgBack->setGeometry(screen::scaledRect(QRect(191, 25, 992 - 191, 625 - 25)));
    pnlLogo->setGeometry(pxRect(13725, 9795, 1400, 1400));
    cmdMnuView->setGeometry(pxRect(240, 9600, 1245, 315));
    cmdMnuView->applyScale();
    placeTicker(!modeFlag);
    callPopup_->applyScale();
    colourEdges();
}

void FrmCall::colourEdges() {
    const bool edges = size() != pnlBack->size();
    pnlEdges->setVisible(edges);
    if (!edges)
        return;
    pnlEdges->setGeometry(rect());
    QPalette pal = pnlEdges->palette();
    pal.setColor(QPalette::Window, background_->edgeColour());
    pnlEdges->setPalette(pal);
}

void FrmCall::applyGuidance() {
    pnlHosInfo->setCaption(settings_.guidance);
    pnlHosInfo->setSpeed(settings_.tickerSpeed);
}

void FrmCall::applyScreenSettings() {
    auto progress = [this](const char* text) {
        if (FrmInitialize_)
            FrmInitialize_->setProgress(QString::fromUtf8(text));
    };
    progress("속성 적용중..");
    screen::ScreenInit(settings_, ImgBack, callPopup_->pnlCall(), callPopup_->popup(), pnlLogo,
                       panels_);
    progress("위치값 설정중..");
    panels_->Arrange_Img(settings_.roomCount());
    ImgImage->show();
    progress("color applying..");
    panels_->applyCaptions(config::RoomCaptionsOf(settings_));
    waitInfo_->setShown(settings_.waitInfoShown);
    QList<int> shownRooms;
    for (const auto& [table, panel] : roomTablePanels())
        shownRooms << panel;
    waitInfo_->arrange(*panels_, shownRooms);
    noteAllWaiting();
    status_.setScreen(settings_.roomDigits, settings_.templateNo);
    noteShownPanels();

    Timer4->setInterval(settings_.callWaitSeconds * 1000);
    background_->setChangeMinutes(settings_.backgroundMinutes);
    callPopup_->setUpPictures();
}

void FrmCall::applySavedSettings() {
    // The file holds what the dialog wrote, and the hand edits before it.
    settings_ = config::Settings::load();
    settingsProblem_.clear();
    status_.setSettingsError(QString());
    // The staff see the old screen until the new one is complete: nothing is painted while the
    // panels are rebuilt, and the new arrangement shows together with its re-read lists.
    setUpdatesEnabled(false);
    applyFit();
    applyGuidance();
    applyScreenSettings();
    background_->setMode(modeFlag ? "bar" : "channel");
    if (settings_.exitPosition == 1)
        move(px(settings_.windowLeft), px(settings_.windowTop));

    const QString command = settings_.tvProgram;
    if (command != tvCommand_) {
        tv_->close(tvCommand_);
        startTvProgram(command);
    }

    revealAfterRead_ = true;
    rereadWaitingLists();
    // A read that hangs must not keep the screen frozen.
    QTimer::singleShot(5000, this, [this] { revealNewScreen(); });
}

void FrmCall::revealNewScreen() {
    if (!revealAfterRead_)
        return;
    revealAfterRead_ = false;
    applyWindowShape(!modeFlag);
    setUpdatesEnabled(true);
    update();
}

void FrmCall::rereadWaitingLists() {
    if (reading_ || readGap_.isActive()) {
        rereadPending_ = true;
        return;
    }
    reading_ = true;
    appliedDuringRead_.clear();
    repairInRead_ = std::exchange(repairPending_, {});
    if (readThread_.joinable())
        readThread_.join();
    const bool apart = settings_.reservationsApart;
    const waiting::ReadSettings settings = waiting::ReadSettings::from(settings_);
    const waiting::SpData tables = SpData;
    const QDateTime now = QDateTime::currentDateTime();
    readStarted_ = now;
    readClock_.start();
    readThread_ = std::thread(
        [this, apart, settings, tables, now, helper = readHelper_, timeoutMs = readTimeoutMs_] {
            // Each read has its own helper process; libmdb never runs inside the display.
            jet::HelperReader reader(timeoutMs, helper);
            const waiting::ListReadResult r =
                apart ? waiting::CallListReserveRead(tables, settings, now, reader)
                      : waiting::CallListRead(tables, settings, now, reader);
            QMetaObject::invokeMethod(
                this, [this, r] { applyListRead(r); }, Qt::QueuedConnection);
        });
}

void FrmCall::setListReader(const QString& helper, int timeoutMs) {
    readHelper_ = helper;
    readTimeoutMs_ = timeoutMs;
}

void FrmCall::applyListRead(const waiting::ListReadResult& r) {
    // The read saw the database as it was when it began; the messages since then are applied
    // again to its tables, for their table changes only: their drawing, popups and sounds have
    // already happened.
    waiting::SpData tables = r.tables;
    net::CallFields call = Call;
    net::MessageInterpreter replay(tables, call, settings_);
    for (const QString& m : std::as_const(appliedDuringRead_))
        replay.MessageDispatch(m);
    appliedDuringRead_.clear();
    SpData = tables;
    for (const waiting::DrawCall& d : r.draws)
        RoomListDraw(d.table, d.panel, d.mode);
    if (r.clearEmptyCurrentBoxes && panels_) {
        for (int p = 1; p <= 4; ++p) {
            QLabel* first = panels_->lblNm(p * 100 + 1);
            QLabel* box = panels_->pnlNm(p);
            if (first && box && first->text().isEmpty())
                box->setText(QString());
        }
    }
    reading_ = false;
    readGap_.start();
    status_.setLastRead(readStarted_, readClock_.elapsed(), r.errorMessage.value_or(QString()),
                        r.setupHint);
    noteShownPanels();
    if (r.errorMessage)
        showReadError(*r.errorMessage, r.setupHint);
    if (const long long dropped = repairInRead_.kernel + repairInRead_.queue) {
        const QString drops = QStringLiteral("%1 messages dropped in a burst (%2 by the kernel, "
                                             "%3 by the full queue)")
                                  .arg(dropped)
                                  .arg(repairInRead_.kernel)
                                  .arg(repairInRead_.queue);
        if (r.errorMessage) {
            platform::logEvent(drops + ": the waiting lists could not be read again to repair "
                                       "them; the next read will");
        } else {
            platform::logEvent(drops + ": the waiting lists were read again and show what the "
                                       "databases hold");
            status_.setRepaired(QDateTime::currentDateTime());
        }
        repairInRead_ = {};
    }
    // A read still to come brings the lists of the new settings; the screen waits for it.
    if (!rereadPending_)
        revealNewScreen();
}

void FrmCall::showReadError(const QString& error, const QString& hint) {
    platform::logEvent(QStringLiteral("the waiting lists could not be read: ") + error);
    QString text = error;
    if (!hint.isEmpty()) {
        platform::logEvent(hint);
        text += "\r\n\r\n" + hint;
    }
    // The display runs unattended: the message must not stop it, and a read that keeps failing
    // every minute updates the one message instead of piling up new ones.
    if (!readError_) {
        readError_ = new QMessageBox(QMessageBox::Critical, "KovCall", text, QMessageBox::Ok, this);
        readError_->setObjectName("readErrorBox");
        showScreenError(readError_);
    } else {
        readError_->setText(text);
        noteScreenErrors();
    }
}

void FrmCall::RoomListDraw(int table, int panel, const QString& mode) {
    if (inTick_ && mode != "Call") {
        pendingDraws_[panel] = {table, mode};
        return;
    }
    // What the messages before a call changed is on screen before the call.
    drawPendingLists();
    if (table >= 0 && table < int(SpData.size()))
        panels_->RoomListDraw(SpData[size_t(table)], panel, mode, Call.CallName);
    noteWaiting(table);
    noteShownPanels();
    if (mode == "Call")
        CallPopupShow();
}

void FrmCall::CallPopupShow() {
    Timer8->stop();
    status_.setLastCall(QDateTime::currentDateTime(), Call.CallName, Call.CallRoom);
    if (callPopup_->show(Call.CallName, Call.CallRoom)) {
        Timer4->start();
        // The messages behind the call wait until its popup is gone.
        pump_->pause([this] { return Timer4->isActive(); });
    }
    // The call must be on screen before it is heard. Pending events run once here; the pump
    // does not hand over the next message in the middle of this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    announcer_->CallVoiceCompose(Call.CallName, Call.CallRoom);
    Timer8->start();
}

void FrmCall::MenuModeSwitch() {
    QString mode;
    if (modeFlag) {
        mode = "channel";
        cmdMnuView->setText(QString::fromUtf8("멘트보기"));
    } else {
        mode = "bar";
        cmdMnuView->setText(QString::fromUtf8("채널변경"));
    }
    placeTicker(modeFlag);
    applyWindowShape(modeFlag);
    background_->setMode(mode);
    modeFlag = !modeFlag;
}

void FrmCall::placeTicker(bool channelMode) {
    const QColor tickerText(3, 106, 135);
    const QString tickerFont = QString::fromUtf8("굴림체");
    if (channelMode)
        screen::TickerMove(pnlHosInfo, 8950, 9800, 5900, 800, tickerFont, 28, tickerText);
    else
        screen::TickerMove(pnlHosInfo, 2100, 10100, 11190, 800, tickerFont, 28, tickerText);
}

void FrmCall::applyWindowShape(bool channelMode) {
    const int rooms = settings_.roomCount();
    const int templateNo = settings_.templateNo;
    const QPoint origin = pnlBack->pos();
    QRegion shape;
    for (const QRect& r : screen::WindowShapeRects(rooms, templateNo, channelMode))
        shape += screen::scaledRect(r).translated(origin);
    // In "channel" mode the call panel over the ticker is wider than the ticker and reaches
    // into the opening; while it shows, it is cut out of the TV picture rather than the panel.
    const QRect panel = callPopup_->shownPanel();
    if (!shape.isEmpty() && !panel.isEmpty())
        shape += QRect(pnlBack->mapTo(this, panel.topLeft()), panel.size());
    // The edges beside a fitted design stay covered.
    if (!shape.isEmpty())
        shape += QRegion(rect()) - QRegion(pnlBack->geometry());
    if (shape.isEmpty())
        clearMask();
    else
        setMask(shape);
    update();
}

void FrmCall::keepAboveOtherPrograms() {
    // Without a window manager nothing keeps a top-most window above a program mapped after it.
    if (!isVisible() || CallSetShow || ending_)
        return;
    raise();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->raise();
}

// The window shape cuts the TV opening away, so the message is a window of its own, told once
// and not in the way of the start.
void FrmCall::showTvProgramError(const QString& command, const QString& reason) {
    auto* box = new QMessageBox(
        QMessageBox::Warning, "KovCall",
        QString::fromUtf8("TV 프로그램을 시작하지 못했습니다\n\n%1\n(%2)").arg(command, reason),
        QMessageBox::Ok, this);
    box->setObjectName("TvProgramError");
    showScreenError(box);
}

void FrmCall::Timer2_Timer() {
    Timer2->stop();
    if (FrmInitialize_) {
        FrmInitialize_->show();
        QApplication::processEvents();
    }
    hide();
    if (FrmInitialize_)
        FrmInitialize_->setProgress(QString::fromUtf8("초기화를 마치는중.."));
    rereadWaitingLists();
    if (FrmInitialize_)
        FrmInitialize_->setProgress(QString::fromUtf8("메세지 처리 준비중.."));
    for (QTimer* t : {Timer4, Timer5, Timer6})
        t->start();
    // The start-up period holds the messages as a call's popup does.
    pump_->start();
    pump_->pause([this] { return Timer4->isActive(); });
}

void FrmCall::Timer4_Timer() {
    Timer4->stop();
    callPopup_->hide();
    pump_->resume();
}

void FrmCall::Timer5_Timer() {
    background_->Timer5_Timer();
}

void FrmCall::Timer6_Timer() {
    startTvProgram(settings_.tvProgram);
    Timer6->stop();
    showNormal();
    show();
    if (FrmInitialize_) {
        FrmInitialize_->setProgress(QString::fromUtf8("대기자 시스템 시작하는중.."));
        FrmInitialize_->close();
        FrmInitialize_->deleteLater();
    }
    activateWindow();
    showSettingsProblem();
}

void FrmCall::showSettingsProblem() {
    if (settingsProblem_.isEmpty())
        return;
    // The system's message window, with its one button: it closes by itself and the display
    // never waits for it.
    KovCall::MsgSizeMode = 3;
    KovCall::MsgButtonMode = 1;
    auto* msg = new frmMsg(this);
    msg->setAttribute(Qt::WA_DeleteOnClose);
    msg->setModal(false);
    msg->setObjectName("SettingsFileProblem");
    msg->setWindowTitle("KovCall");
    msg->setCaption(settingsProblem_);
    connect(msg, &QDialog::finished, msg, &QObject::deleteLater);
    msg->show();
    settingsProblem_.clear();
}

void FrmCall::startTvProgram(const QString& command) {
    tvCommand_ = command;
    QString reason;
    if (!command.isEmpty() && !tv_->start(command, &reason))
        showTvProgramError(command, reason);
}

void FrmCall::Timer8_Timer() {
    rereadWaitingLists();
}

bool FrmCall::eventFilter(QObject* watched, QEvent* event) {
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
    if (watched == ImgBack) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            ImgBack_MouseDown(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseMove:
            ImgBack_MouseMove(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonDblClick:
            ImgBack_DblClick();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrmCall::keyDown(int key) {
    if (CallSetShow || ending_)
        return;
    switch (key) {
    case Qt::Key_Escape:
        endProgram();
        break;
    case Qt::Key_F2:
        showSettingsDialog();
        break;
    case Qt::Key_F5:
        rereadWaitingLists();
        break;
    case Qt::Key_F12:
        MenuModeSwitch();
        break;
    default:
        break;
    }
}

void FrmCall::endProgram() {
    config::WriteExitPosition(settings_, screen::units(x()), screen::units(y()));
    ending_ = true;
    pump_->stop();
    for (QTimer* t : findChildren<QTimer*>())
        t->stop();
    tv_->close(settings_.tvProgram);
    emit ended();
}

void FrmCall::showSettingsDialog() {
    platform::TopMostSet(this, "");
    CallSetShow = true;
    // Modal, while the timers, the ticker and the messages go on behind it; however it closes,
    // the main window takes the keys and the top again.
    FrmCallSet dialog(this);
    connect(&dialog, &FrmCallSet::settingsSaved, this, &FrmCall::applySavedSettings);
    connect(&dialog, &FrmCallSet::windowUnlocked, this, [this] { settings_.windowLocked = false; });
    dialog.exec();
    CallSetShow = false;
    platform::TopMostSet(this, "top");
}

void FrmCall::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !ending_) {
        platform::TopMostSet(this, "top");
        if (settings_.callPanelOnly)
            showMinimized();
    }
    // A window manager minimises a dialog's whole family: the television must not go black
    // behind the settings.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && CallSetShow)
        QTimer::singleShot(0, this, [this] {
            if (CallSetShow && isMinimized())
                showNormal();
        });
    QWidget::changeEvent(event);
}

void FrmCall::closeEvent(QCloseEvent* event) {
    // Only ESC ends the display; a close request from outside is refused.
    if (!ending_)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void FrmCall::ImgBack_MouseDown(QMouseEvent* e) {
    dragOrigin_ = e->position();
    dragLocked_ = settings_.windowLocked;
    if (e->button() == Qt::RightButton)
        showMinimized();
}

void FrmCall::ImgBack_MouseMove(QMouseEvent* e) {
    if (skipMove_) {
        skipMove_ = false;
        return;
    }
    if (!dragLocked_ && (e->buttons() & Qt::LeftButton))
        move(pos() + (e->position() - dragOrigin_).toPoint());
}

void FrmCall::ImgBack_DblClick() {
    skipMove_ = true;
    if (!settings_.windowLocked) {
        move(0, 0);
        QApplication::processEvents();
    }
}
