#include "confirm/frm_msg.h"

#include "pictures/default_pictures.h"
#include "platform/window_layer.h"
#include "platform/x11_windows.h"
#include "screen/background.h"
#include "screen/look.h"
#include "screen/msg_layout.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace KovCall {

qint16 MsgSizeMode = 2;
qint16 MsgButtonMode = 1;
qint16 MsgResult = MsgNo;

qint16 MsgShow(const QString& text, qint16 sizeMode, qint16 buttonMode, QWidget* parent) {
    MsgSizeMode = sizeMode;
    MsgButtonMode = buttonMode;
    frmMsg msg(parent);
    msg.setCaption(text);
    msg.exec();
    return MsgResult;
}

} // namespace KovCall

using namespace KovCall;
using confirm::pxRound;

namespace {

// A picture of the site's picture folder, or the drawn default of that name when the site has
// none, so the window never shows without its look.
QPixmap sitePicture(const QString& file) {
    const QPixmap site = screen::LoadPicture(screen::PictureFolder + file);
    if (!site.isNull())
        return site;
    for (const pictures::DefaultPicture& d : pictures::DefaultPictureSet())
        if (d.file == file)
            return QPixmap::fromImage(pictures::Draw(d));
    return {};
}

// A rounded rectangle as the window system cuts it: whole pixels whose centres lie inside the
// corner ellipses.
QRegion roundedRegion(int width, int height, int ellipse) {
    const double r = ellipse / 2.0;
    QRegion region(0, int(r), width, std::max(0, height - 2 * int(r)));
    for (int y = 0; y < int(r); ++y) {
        const double dy = r - (y + 0.5);
        const int inset = int(r - std::floor(std::sqrt(r * r - dy * dy) + 0.5));
        const int w = std::max(0, width - 2 * inset);
        region += QRect(inset, y, w, 1);
        region += QRect(inset, height - 1 - y, w, 1);
    }
    return region;
}

QLabel* makeLabel(QWidget* parent, const char* name, double points, bool bold,
                  const QColor& colour) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setFont(screen::fontOf(QStringLiteral("굴림"), points, bold));
    screen::setTextColour(l, colour);
    return l;
}

} // namespace

frmMsg::frmMsg(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("frmMsg");
    setModal(true);
    platform::NeverMinimised(this);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    createElements();
    load();
    if (QGuiApplication::platformName() == "xcb") {
        platform::keepOutOfTaskBar(winId());
        // Without a window manager nothing keeps a top-most window above a program mapped later.
        auto* watch = new platform::ForeignWindowWatch(this);
        connect(watch, &platform::ForeignWindowWatch::foreignWindowMapped, this, [this] {
            if (isVisible())
                raise();
        });
    }
}

void frmMsg::createElements() {
    lblTitle = makeLabel(this, "lblTitle", 9, true, QColor(64, 64, 0));
    lblTitle->setText(QStringLiteral("확    인"));
    lblTitle->adjustSize();
    lblTitle->move(pxRound(confirm::TitleLeft), pxRound(confirm::TitleTop));

    pnlCap = makeLabel(this, "pnlCap", 9, false, QColor(0, 0, 0));
    pnlCap->setAlignment(Qt::AlignCenter);
    pnlCap->setWordWrap(true);
    pnlCap->installEventFilter(this);

    for (int i = 0; i < 2; ++i) {
        cmdExecute[i] = new QLabel(this);
        cmdExecute[i]->setObjectName(QStringLiteral("cmdExecute%1").arg(i));
        cmdExecute[i]->installEventFilter(this);
        // The label lets the mouse through to its button, so the two act as one.
        lblcmdExecute[i] = makeLabel(cmdExecute[i], "", 8.25, false, QColor(64, 0, 0));
        lblcmdExecute[i]->setObjectName(QStringLiteral("lblcmdExecute%1").arg(i));
        lblcmdExecute[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &frmMsg::Timer1_Timer);
    wait_ = new QTimer(this);
    wait_->setSingleShot(true);
    wait_->setInterval(3000);
    connect(wait_, &QTimer::timeout, this, [this] {
        if (!MsgClosed_ && buttonMode_ == 1)
            done(QDialog::Accepted);
    });
}

void frmMsg::load() {
    // No background exists for other size modes; the nearest one is used. An unknown button
    // mode shows the one "확인" button, so the window can always be closed by a button.
    sizeMode_ = std::clamp<int>(MsgSizeMode, 1, 4);
    buttonMode_ = (MsgButtonMode >= 0 && MsgButtonMode <= 2) ? MsgButtonMode : 1;
    MsgResult = MsgNo;
    const confirm::MsgSize& size = confirm::MsgSizes[sizeMode_ - 1];

    background_ = sitePicture(confirm::BackgroundFile(sizeMode_));
    setFixedSize(pxRound(confirm::WindowWidth), pxRound(size.height));
    rowTop_ = size.buttonTop;

    // The panel is at least one line of text tall around its place, so a short message is
    // never cut (size mode 1's panel is 12 pixels).
    const int designed = pxRound(size.panelHeight);
    const int panelHeight = std::max(designed, pnlCap->fontMetrics().height() + 2);
    pnlCap->setGeometry(pxRound(confirm::PanelLeft),
                        pxRound(confirm::PanelTop) - (panelHeight - designed) / 2,
                        pxRound(confirm::PanelWidth), panelHeight);

    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);

    const QPixmap button = sitePicture(confirm::ButtonFile);
    const QString captions[3][2] = {
        {{}, {}}, {QStringLiteral("확인"), {}}, {QStringLiteral("Yes"), QStringLiteral("No")}};
    const int lefts[3][2] = {{0, 0},
                             {(confirm::WindowWidth - confirm::ButtonWidth) / 2, 0},
                             {confirm::YesLeft, confirm::NoLeft}};
    for (int i = 0; i < 2; ++i) {
        QLabel* b = cmdExecute[i];
        b->setPixmap(button);
        b->setGeometry(pxRound(lefts[buttonMode_][i]), pxRound(rowTop_),
                       pxRound(confirm::ButtonWidth), pxRound(confirm::ButtonHeight));
        b->setVisible(!captions[buttonMode_][i].isEmpty());
        QLabel* l = lblcmdExecute[i];
        l->setText(captions[buttonMode_][i]);
        l->adjustSize();
        l->move((b->width() - l->width()) / 2, (b->height() - l->height()) / 2);
    }

    MsgClosed_ = false;
    setMask(roundedRegion(width(), height(), confirm::CornerEllipse));
    Timer1->start();
}

void frmMsg::setCaption(const QString& text) {
    // Windows line ends come as CR LF.
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    pnlCap->setText(t);
}

void frmMsg::Timer1_Timer() {
    MsgClosed_ = false;
    Timer1->stop();
    // A monotonic timer, not the time of day: a wait that compares clock readings would never
    // end when it starts in the last seconds before midnight.
    wait_->start();
}

void frmMsg::cmdExecute_Click(int index) {
    MsgResult = index == 0 ? MsgYes : MsgNo;
    MsgClosed_ = true;
    done(index == 0 ? QDialog::Accepted : QDialog::Rejected);
}

void frmMsg::pnlCap_Click() {
    MsgClosed_ = true;
    done(QDialog::Rejected);
}

void frmMsg::setButtonTop(int index, bool pressed) {
    // Both buttons rest on the row top, a hidden one too.
    cmdExecute[index]->move(cmdExecute[index]->x(),
                            pxRound(pressed ? rowTop_ + confirm::PressOffset : rowTop_));
}

bool frmMsg::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)
        platform::TopMostSet(this, "top");
    return QDialog::event(e);
}

bool frmMsg::eventFilter(QObject* watched, QEvent* e) {
    const auto type = e->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseMove)
        return QDialog::eventFilter(watched, e);
    auto* me = static_cast<QMouseEvent*>(e);
    auto* w = static_cast<QWidget*>(watched);
    const bool inside = w->rect().contains(me->position().toPoint());

    if (watched == pnlCap) {
        if (type == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton && inside)
            pnlCap_Click();
        return true;
    }
    for (int i = 0; i < 2; ++i) {
        if (watched != cmdExecute[i])
            continue;
        if (type == QEvent::MouseButtonPress) {
            setButtonTop(i, true);
        } else if (type == QEvent::MouseMove) {
            if (me->buttons() != Qt::NoButton)
                setButtonTop(i, true);
        } else {
            setButtonTop(i, false);
            if (me->button() == Qt::LeftButton && inside)
                cmdExecute_Click(i);
        }
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void frmMsg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, background_);
}

void frmMsg::keyPressEvent(QKeyEvent* e) {
    // Escape closes the window as a click on the message does; other keys do nothing.
    if (e->key() == Qt::Key_Escape)
        pnlCap_Click();
    else
        e->ignore();
}
