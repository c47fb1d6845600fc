#include "frm_call.h"

#include "app/frm_initialize.h"
#include "config/kovcall.h"
#include "platform/single_instance.h"
#include "platform/window_layer.h"
#include "platform/winpath.h"
#include "screen/background.h"
#include "screen/room_panels.h"
#include "screen/ticker.h"
#include "screen/units.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHostAddress>
#include <QKeyEvent>
#include <QNetworkInterface>
#include <QVBoxLayout>

using namespace KovCall;
using screen::px;
using screen::pxRect;

namespace {

const char* const ProgramFolder = "c:\\dudaruvar";

// The address other programs send to: the first address of an interface that is up and not the
// loopback, as the socket control of the Windows display reported it.
QString localAddress() {
    for (const QNetworkInterface& nif : QNetworkInterface::allInterfaces()) {
        if (!(nif.flags() & QNetworkInterface::IsUp) ||
            (nif.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : nif.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return e.ip().toString();
    }
    return QStringLiteral("127.0.0.1");
}

} // namespace

FrmCall::FrmCall(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("FrmCall");
    setWindowTitle(QString::fromUtf8("Kov 대기자시스템 (Version 3.0)"));
    setFixedSize(px(15360), px(11520));
    createElements();
    createTimers();
    qApp->installEventFilter(this);
}

FrmCall::~FrmCall() {
    if (FrmInitialize_)
        delete FrmInitialize_;
}

void FrmCall::createElements() {
    pnlBack = new QWidget(this);
    pnlBack->setObjectName("pnlBack");
    ImgBack = new QLabel(pnlBack);
    ImgBack->setObjectName("ImgBack");
    ImgBack->setAlignment(Qt::AlignLeft | Qt::AlignTop); // drawn at its own size, not stretched
    ImgBack->installEventFilter(this);
    background_ = new screen::Background(ImgBack, this);

    pnlImgBack = new QWidget(pnlBack);
    pnlImgBack->setObjectName("pnlImgBack");
    pnlImgBack->setAttribute(Qt::WA_TransparentForMouseEvents);
    pnlImgBack->setGeometry(191, 25, 992 - 191, 625 - 25);
    ImgImage = new QLabel(pnlImgBack);
    ImgImage->setObjectName("ImgImage");
    ImgImage->hide();

    panels_ = new screen::RoomPanels(pnlBack);

    pnlLogo = new QLabel(pnlBack);
    pnlLogo->setObjectName("pnlLogo");
    pnlLogo->setAttribute(Qt::WA_TransparentForMouseEvents);
    pnlLogo->setGeometry(pxRect(13725, 9795, 1400, 1400));
    pnlLogo->hide();

    pnlHosInfo = new screen::Ticker(pnlBack);
    pnlHosInfo->setAttribute(Qt::WA_TransparentForMouseEvents);

    cmdMnuView = new QPushButton(pnlBack);
    cmdMnuView->setObjectName("cmdMnuView");
    cmdMnuView->setFocusPolicy(Qt::NoFocus);
    connect(cmdMnuView, &QPushButton::clicked, this, &FrmCall::MenuModeSwitch);

    pnlCall = new QWidget(pnlBack);
    pnlCall->setObjectName("pnlCall");
    pnlCall->hide();
    picCall = new QLabel(pnlCall);
    picCall->setObjectName("picCall");
    picCall->resize(px(6945), px(645));
    lblCallNm = new QLabel(picCall);
    lblCallNm->setObjectName("lblCallNm");
    lblCallJin = new QLabel(picCall);
    lblCallJin->setObjectName("lblCallJin");
    lblCallSil = new QLabel(picCall);
    lblCallSil->setObjectName("lblCallSil");
}

void FrmCall::createTimers() {
    auto make = [this](QTimer*& t, const char* name, int interval, void (FrmCall::*tick)()) {
        t = new QTimer(this);
        t->setObjectName(name);
        t->setInterval(interval);
        connect(t, &QTimer::timeout, this, tick);
    };
    make(Timer2, "Timer2", 100, &FrmCall::Timer2_Timer);
    make(Timer3, "Timer3", 100, &FrmCall::Timer3_Timer);
    make(Timer4, "Timer4", 3000, &FrmCall::Timer4_Timer);
    make(Timer5, "Timer5", 10000, &FrmCall::Timer5_Timer);
    make(Timer6, "Timer6", 3000, &FrmCall::Timer6_Timer);
    make(Timer7, "Timer7", 3000, &FrmCall::Timer7_Timer);
    make(Timer8, "Timer8", 60000, &FrmCall::Timer8_Timer);
    make(Timer_Sound, "Timer_Sound", 2000, &FrmCall::Timer_Sound_Timer);
    // Running when the window loads, as the window was designed.
    for (QTimer* t : {Timer2, Timer4, Timer5, Timer7, Timer8})
        t->start();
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
    if (!instance_->acquire()) {
        for (QTimer* t : findChildren<QTimer*>())
            t->stop();
        return false;
    }

    IniPath = "c:\\dudaruvar\\KovCall.ini";

    const int left = int(WholeNumber(IniRead("FormSet", "Left", "0")));
    const int top = int(WholeNumber(IniRead("FormSet", "Top", "0")));
    move(px(left), px(top));

    pnlBack->setGeometry(rect());
    ImgBack->setGeometry(rect());
    cmdMnuView->setGeometry(pxRect(240, 9600, 1245, 315));
    pnlHosInfo->setCaption(IniRead("안내멘트설정", "안내멘트", "오늘도 좋은 하루 되세요!"));
    pnlHosInfo->setSpeed(int(NumberValue(IniRead("안내멘트설정", "흐르는속도", "30"))));

    AppPath = QCoreApplication::applicationDirPath();
    while (AppPath.size() > 1 && AppPath.endsWith('/'))
        AppPath.chop(1);

    IniDefaultWrite();
    SetupLoad();

    FrmInitialize_ = new FrmInitialize();
    connect(FrmInitialize_, &FrmInitialize::escapePressed, this, [this] {
        ending_ = true;
        emit ended();
    });
    FrmInitialize_->load(geometry(), localAddress());
    connect(panels_, &screen::RoomPanels::progress, FrmInitialize_, &FrmInitialize::setProgress);
    FrmInitialize_->setProgress(QString::fromUtf8("진료실 설정중.."));
    const int rooms = int(SetupValue[2].trimmed().size());

    FrmInitialize_->setProgress(QString::fromUtf8("속성 적용중.."));
    screen::ScreenInit(ImgBack, pnlCall, nullptr, pnlLogo, panels_);
    FrmInitialize_->setProgress(QString::fromUtf8("위치값 설정중.."));
    panels_->Arrange_Img(rooms);
    ImgImage->show();

    FrmInitialize_->setProgress("color applying..");
    QPalette callPal = lblCallNm->palette();
    callPal.setColor(QPalette::WindowText, QColor(0, 43, 254));
    lblCallNm->setPalette(callPal);
    lblCallJin->setPalette(callPal);

    panels_->applyCaptions(RoomCaptionLoad());

    // The popup time is held in 16-bit arithmetic on Windows: up to 32 seconds are valid; a
    // longer value is kept to 32 seconds rather than overflowing.
    long long seconds = WholeNumber(IniRead("전환시간설정", "화면대기", "5"));
    seconds = std::clamp<long long>(seconds, 0, 32);
    Timer4->setInterval(int(seconds * 1000));
    Timer2->start();
    Timer6->start();

    modeFlag = false;
    MenuModeSwitch();

    background_->setChangeMinutes(WholeNumber(IniRead("전환시간설정", "배경전환", "60")));
    return true;
}

void FrmCall::rereadWaitingLists() {}

void FrmCall::RoomListDraw(int table, int panel, const QString& mode, const QString& callName) {
    if (table >= 0 && table < int(SpData.size()))
        panels_->RoomListDraw(SpData[size_t(table)], panel, mode, callName);
    if (mode == "Call")
        CallPopupShow();
}

void FrmCall::CallPopupShow() {}

void FrmCall::MenuModeSwitch() {
    const QColor tickerText(3, 106, 135);
    const QString tickerFont = QString::fromUtf8("굴림체");
    QString mode;
    if (modeFlag) {
        mode = "channel";
        cmdMnuView->setText(QString::fromUtf8("멘트보기"));
        screen::TickerMove(pnlHosInfo, 8950, 9800, 5900, 800, tickerFont, 28, tickerText);
    } else {
        mode = "bar";
        cmdMnuView->setText(QString::fromUtf8("채널변경"));
        screen::TickerMove(pnlHosInfo, 2100, 10100, 11190, 800, tickerFont, 28, tickerText);
    }
    background_->setMode(mode);
    modeFlag = !modeFlag;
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
    Timer3->setInterval(100);
    Timer3->start();
    for (QTimer* t : {Timer4, Timer7, Timer5, Timer6})
        t->start();
}

void FrmCall::Timer3_Timer() {
    Timer3->stop();
    Timer3->start();
}

void FrmCall::Timer4_Timer() {
    Timer4->stop();
    pnlCall->hide();
    pnlHosInfo->show();
    if (!Timer3->isActive())
        Timer3->start();
}

void FrmCall::Timer5_Timer() {
    background_->Timer5_Timer();
}

void FrmCall::Timer6_Timer() {
    Timer6->stop();
    showNormal();
    show();
    if (FrmInitialize_) {
        FrmInitialize_->setProgress(QString::fromUtf8("대기자 시스템 시작하는중.."));
        FrmInitialize_->close();
        FrmInitialize_->deleteLater();
    }
    activateWindow();
}

void FrmCall::Timer7_Timer() {
    if (!Timer3->isActive() && !Timer4->isActive())
        Timer3->start();
}

void FrmCall::Timer8_Timer() {
    rereadWaitingLists();
}

void FrmCall::Timer_Sound_Timer() {
    Timer_Sound->stop();
}

bool FrmCall::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // The main window sees key presses before any of its elements.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) {
            keyDown(static_cast<QKeyEvent*>(event)->key());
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
    const QString section = QString::fromUtf8("종료시프로그램위치값설정");
    const QString save0 = QString::fromUtf8("종료시마다저장여부0");
    const QString save1 = QString::fromUtf8("종료시마다저장여부1");
    if (IniRead(section, save0, "False") == "False" &&
        IniRead(section, save1, "False") == "False") {
        IniWrite(section, save0, "True");
        IniWrite(section, save1, "False");
    }
    if (IniRead(section, save0, "False") == "True") {
        IniWrite("FormSet", "Left", QString::number(screen::units(x())));
        IniWrite("FormSet", "Top", QString::number(screen::units(y())));
    }
    ending_ = true;
    for (QTimer* t : findChildren<QTimer*>())
        t->stop();
    emit ended();
}

void FrmCall::showSettingsDialog() {
    platform::TopMostSet(this, "");
    CallSetShow = true;
    QDialog dialog(this);
    dialog.setObjectName("FrmCallSet");
    dialog.setWindowTitle(QString::fromUtf8("환경설정"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.exec();
    CallSetShow = false;
    platform::TopMostSet(this, "top");
}

void FrmCall::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !ending_) {
        platform::TopMostSet(this, "top");
        if (NumberValue(SetupValue[13]) == 1)
            showMinimized();
    }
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
    if (e->button() == Qt::RightButton)
        showMinimized();
}

void FrmCall::ImgBack_MouseMove(QMouseEvent* e) {
    if (skipMove_) {
        skipMove_ = false;
        return;
    }
    if (IniRead("FormSet", "sw", "") != "1" && (e->buttons() & Qt::LeftButton))
        move(pos() + (e->position() - dragOrigin_).toPoint());
}

void FrmCall::ImgBack_DblClick() {
    skipMove_ = true;
    if (IniRead("FormSet", "sw", "") != "1") {
        move(0, 0);
        QApplication::processEvents();
    }
}
