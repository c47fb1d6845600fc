#include "screen/call_popup.h"

#include "platform/window_layer.h"
#include "platform/winpath.h"
#include "screen/list_text.h"
#include "screen/look.h"
#include "screen/ticker.h"
#include "screen/units.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace screen {

namespace {

const char* const PictureFolder = "C:\\DudAruvAR\\background\\";

// The label's written place (pixels of the 1024 x 768 design) and font are kept with it, so it
// can be laid out again at another scale.
QLabel* label(QWidget* parent, const char* name, QRect design, const char* family, double points,
              QColor colour, Qt::Alignment align) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setAlignment(align | Qt::AlignVCenter);
    setTextColour(l, colour);
    l->setProperty("design", design);
    l->setProperty("family", QString::fromUtf8(family));
    l->setProperty("points", points);
    return l;
}

QRect designedRect(const QLabel* l) {
    return scaledRect(l->property("design").toRect());
}

void layOut(QLabel* l) {
    l->setGeometry(designedRect(l));
    l->setFont(
        screenFont(l->property("family").toString(), l->property("points").toDouble(), true));
}

// Keeps a rectangle inside its picture: pushed left from the right edge and up from the bottom
// edge, never past the top left corner.
QRect insidePicture(QRect r, const QSize& picture) {
    r.moveLeft(std::max(0, std::min(r.left(), picture.width() - r.width())));
    r.moveTop(std::max(0, std::min(r.top(), picture.height() - r.height())));
    return r;
}

} // namespace

QRect CallLabelPlace(const QRect& designed, const QSize& text, int floor, const QSize& picture) {
    QRect r(0, designed.top(), text.width(), text.height());
    r.moveRight(designed.right());
    if (r.left() < floor)
        r.moveLeft(floor);
    return insidePicture(r, picture);
}

namespace {

// A right-aligned label that sizes itself to its text. The places were written for fonts
// narrower and lower than the ones here: the label keeps its written right edge where the text
// fits, else it starts at floor and grows to the right, and it stays inside its picture.
void setAutoSized(QLabel* l, const QString& text, int floor) {
    l->setText(text);
    l->setGeometry(
        CallLabelPlace(designedRect(l), l->sizeHint(), floor, l->parentWidget()->size()));
}

// The room-name label keeps its written size; it moves right only to clear the room number.
void placeRoomName(QLabel* l, int floor) {
    QRect r = designedRect(l);
    if (r.left() < floor)
        r.moveLeft(floor);
    l->setGeometry(insidePicture(r, l->parentWidget()->size()));
}

// Left edge a label right of `left` may start at: a small gap after it, or anywhere when the
// label on the left shows nothing.
int after(const QLabel* left) {
    return left->text().isEmpty() ? 0 : left->geometry().right() + 1 + scaled(CallLabelGap);
}

void loadPicture(QLabel* target, const char* file) {
    // A missing picture shows nothing.
    target->setPixmap(screenPicture(QPixmap(platform::localPath(QString(PictureFolder) + file))));
}

} // namespace

FrmCallPnl::FrmCallPnl(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("FrmCallPnl");
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    panel_ = new QWidget(this);
    panel_->setObjectName("pnlCall");
    ImgCallBg = new QLabel(panel_);
    ImgCallBg->setObjectName("ImgCallBg");
    ImgCallBg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblCallNm = label(panel_, "lblCallNm", QRect(185, 94, 151, 62), "굴림", 39.75,
                      QColor(255, 255, 0), Qt::AlignRight);
    lblCallJin = label(panel_, "lblCallJin", QRect(115, 164, 28, 74), "굴림", 48,
                       QColor(255, 255, 0), Qt::AlignRight);
    lblCallSil = label(panel_, "lblCallSil", QRect(162, 174, 179, 57), "돋움체", 42.75,
                       QColor(223, 255, 0), Qt::AlignHCenter);
    applyScale();
}

void FrmCallPnl::applyScale() {
    setFixedSize(scaled(500), scaled(400));
    panel_->setGeometry(rect());
    ImgCallBg->setGeometry(rect());
    for (QLabel* l : {lblCallNm, lblCallJin, lblCallSil})
        layOut(l);
}

bool FrmCallPnl::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        platform::TopMostSet(this, "top");
    return QWidget::event(event);
}

CallPopup::CallPopup(const config::Settings& settings, QWidget* parent, Ticker* ticker)
    : QObject(parent), mainWindow_(parent->window()), ticker_(ticker), settings_(settings) {
    pnlCall_ = new QWidget(parent);
    pnlCall_->setObjectName("pnlCall");
    pnlCall_->hide();
    picCall_ = new QLabel(pnlCall_);
    picCall_->setObjectName("picCall");
    picCall_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblCallNm_ = label(picCall_, "lblCallNm", designPxRect(30, 120, 1635, 525), "굴림", 26.25,
                       QColor(0, 43, 254), Qt::AlignRight);
    lblCallJin_ = label(picCall_, "lblCallJin", designPxRect(2400, 90, 330, 525), "굴림", 26.25,
                        QColor(0, 43, 254), Qt::AlignRight);
    lblCallSil_ = label(picCall_, "lblCallSil", designPxRect(2760, 150, 1455, 435), "돋움체", 21.75,
                        QColor(0, 71, 168), Qt::AlignHCenter);
    popup_ = new FrmCallPnl();
    applyScale();
}

void CallPopup::applyScale() {
    pnlCall_->resize(pnlCall_->width(), px(675));
    picCall_->resize(px(6945), px(645));
    for (QLabel* l : {lblCallNm_, lblCallJin_, lblCallSil_})
        layOut(l);
    popup_->applyScale();
}

CallPopup::~CallPopup() {
    delete popup_;
}

void CallPopup::setUpPictures() {
    const QString& callRoomName = settings_.voiceRoomName;
    if (callRoomName.left(3) == QString::fromUtf8("진료실")) {
        loadPicture(picCall_, "CallBg.gif");
        lblCallSil_->hide();
        loadPicture(popup_->ImgCallBg, "Call_b.gif");
        popup_->lblCallSil->hide();
    } else {
        loadPicture(picCall_, "CallBg0.gif");
        loadPicture(popup_->ImgCallBg, "Call_b0.gif");
        for (QLabel* l : {lblCallSil_, popup_->lblCallSil}) {
            l->setText(callRoomName);
            l->show();
        }
    }
}

bool CallPopup::show(const QString& callName, const QString& callRoom) {
    using config::CallPlace;
    // Cut after the mask: a long name never shows a character from its middle.
    const QString name = (settings_.namesMasked ? MaskedName(callName) : callName).left(4);
    const QString number = settings_.roomCount() > 1 ? callRoom : QString();
    if (settings_.callPlace == CallPlace::OverTicker) {
        ticker_->hide();
        setAutoSized(lblCallNm_, name, designedRect(lblCallNm_).left());
        setAutoSized(lblCallJin_, number, after(lblCallNm_));
        placeRoomName(lblCallSil_, after(lblCallJin_));
        // The panel takes the ticker's place; where the ticker is narrower than the picture
        // ("channel" mode) the panel widens around the ticker's middle, kept on the window.
        const int width = std::max(ticker_->width(), picCall_->width());
        const int windowWidth = pnlCall_->parentWidget()->width();
        const int left = std::clamp(ticker_->x() + (ticker_->width() - width) / 2, 0,
                                    std::max(0, windowWidth - width));
        pnlCall_->setGeometry(left, ticker_->y(), width, pnlCall_->height());
        picCall_->move((pnlCall_->width() - picCall_->width()) / 2,
                       (pnlCall_->height() - picCall_->height()) / 2);
        pnlCall_->show();
        pnlCall_->raise();
        emit panelShownChanged(true);
        return true;
    }
    if (settings_.callPlace != CallPlace::Popup)
        return false; // nowhere, or no option chosen: the call is only heard
    // The name never starts left of its written place: the default picture has its speaker
    // there.
    setAutoSized(popup_->lblCallNm, name, designedRect(popup_->lblCallNm).left());
    if (settings_.roomNaming != config::RoomNaming::CallRoomNames) {
        setAutoSized(popup_->lblCallJin, number, 0);
    } else {
        setAutoSized(popup_->lblCallJin, QString(), 0);
        const QString roomName = settings_.callRoomNameOf(callRoom);
        loadPicture(picCall_, "CallBg0.gif");
        loadPicture(popup_->ImgCallBg, "Call_b0.gif");
        for (QLabel* l : {lblCallSil_, popup_->lblCallSil}) {
            l->setText(roomName);
            l->show();
        }
    }
    placeRoomName(popup_->lblCallSil, after(popup_->lblCallJin));
    if (!settings_.callPanelOnly) {
        const QRect m = mainWindow_->frameGeometry();
        popup_->move(m.left() + (m.width() - popup_->width()) / 2,
                     m.top() + (m.height() - popup_->height()) / 2 - px(300));
    } else {
        const QRect s = QGuiApplication::primaryScreen()->geometry();
        popup_->move((s.width() - popup_->width()) / 2, (s.height() - popup_->height()) / 2);
    }
    popup_->show();
    popup_->raise();
    return true;
}

void CallPopup::hide() {
    hidePanel();
    ticker_->show();
    popup_->hide();
}

void CallPopup::hidePanel() {
    const bool wasShown = !pnlCall_->isHidden();
    pnlCall_->hide();
    if (wasShown)
        emit panelShownChanged(false);
}

} // namespace screen
