/*
 * Builds a frameless tool window of a fixed design size, with a grey background, a picture label
 * and text labels placed in design units through designPx. load finishes the window once: it fills
 * in the address, centres the window over the main window's rectangle, rounds its corners with a
 * mask and may start a sound. Escape becomes the escapePressed signal, and setProgress replaces
 * only the progress text.
 */
#include "app/startup_window.h"

#include "platform/sound.h"
#include "platform/winpath.h"
#include "screen/look.h"
#include "screen/units.h"

#include <QApplication>
#include <QBitmap>
#include <QKeyEvent>
#include <QPainter>

using screen::designPx;

namespace app {

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, int left, int top) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->move(designPx(left), designPx(top));
    // Translucent, so a label shows the picture beneath it instead of its own background.
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

void setLook(QLabel* l, const char* family, double points, bool bold, QColor colour) {
    l->setFont(screen::fontOf(QString::fromUtf8(family), points, bold));
    screen::setTextColour(l, colour);
    // Sized after the font and the text are set, so the label fits both.
    l->adjustSize();
}

} // namespace

StartupWindow::StartupWindow(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool) {
    setObjectName("FrmInitialize");
    setWindowTitle("KovSQL Call 3-0407");
    setFixedSize(designPx(8250), designPx(5910));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(pal);
    setAutoFillBackground(true);

    picture_ = new QLabel(this);
    picture_->setObjectName("ImgInitialize");
    picture_->setGeometry(rect());

    progress_ = makeLabel(this, "lbIng", 1110, 4560);
    // The progress line keeps a fixed width with centred text, so every new line centres in the
    // same band; its height is 4 pixels more than the design height.
    progress_->resize(designPx(6030), designPx(180) + 4);
    progress_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    address_ = makeLabel(this, "lblMyIp", 900, 240);
    setLook(address_, "굴림", 9, false, QColor(128, 128, 128).lighter(150));

    auto* preparing = makeLabel(this, "lblPreparing", 1140, 1650);
    preparing->setText(QString::fromUtf8("대기자 목록을 준비중입니다.."));
    setLook(preparing, "굴림", 21.75, true, QColor(0, 192, 192));

    auto* keys = makeLabel(this, "lblKeys", 2580, 3780);
    keys->setText(QString::fromUtf8("설정 [F2], 종료 [ESC]"));
    setLook(keys, "굴림", 15.75, true, QColor(128, 128, 0));
}

void StartupWindow::load(const QRect& mainWindow, const QString& localAddress,
                         const QString& startSound) {
    // Later calls return at once, so the window is placed and shaped, and its sound played, only
    // once.
    if (loaded_)
        return;
    loaded_ = true;
    // Below, the window is centred: a main window at (100, 50) sized 1000×800 and a start-up
    // window of 550×390 put it at (325, 255).
    address_->setText(localAddress);
    address_->adjustSize();

    // Centred over the main window, which already stands at its stored position.
    move(mainWindow.left() + (mainWindow.width() - width()) / 2,
         mainWindow.top() + (mainWindow.height() - height()) / 2);

    // In the mask, color0 pixels are cut away and color1 pixels are kept, so only the rounded
    // rectangle with 15-pixel corner radii stays visible; width-1 and height-1 keep its outline
    // inside the bitmap.
    QBitmap shape(size());
    shape.fill(Qt::color0);
    QPainter painter(&shape);
    painter.setBrush(Qt::color1);
    painter.setPen(Qt::color1);
    painter.drawRoundedRect(QRect(0, 0, width() - 1, height() - 1), 15, 15);
    painter.end();
    setMask(shape);

    // A blank or whitespace-only sound name, or a file that does not exist, plays nothing;
    // otherwise the path goes through platform::localPath and plays without waiting.
    if (!startSound.trimmed().isEmpty() && platform::fileExists(startSound))
        platform::Sound::instance().playFileAsync(platform::localPath(startSound));
}

void StartupWindow::setProgress(const QString& text) {
    progress_->setText(text);
}

void StartupWindow::keyPressEvent(QKeyEvent* event) {
    // Other keys go on to QWidget, so only Escape is taken here.
    if (event->key() == Qt::Key_Escape)
        emit escapePressed();
    else
        QWidget::keyPressEvent(event);
}

} // namespace app
