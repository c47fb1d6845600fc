/*
 * Builds background picture names from the settings and a mode word, loads pictures by Windows
 * path, shrinks the logo to its panel and finds the colour most common on a picture's edge.
 * Background keeps the current picture name: setMode sets the base name and loads it, and each
 * 10-second tick counts toward limit_ before switching to the "_o" picture. Every load recomputes
 * the edge colour and emits edgeColourChanged only when it differs. ScreenInit sets the start-up
 * visibility and the logo.
 */
#include "screen/background.h"

#include "platform/winpath.h"
#include "screen/look.h"
#include "screen/room_panels.h"
#include "screen/units.h"

#include <QHash>
#include <QImage>
#include <QLabel>

namespace screen {

// Example: 2 rooms, template text "3", reservations apart and mode "bar" give "bg2_3re_bar".
QString BackgroundName(int rooms, const QString& templateText, bool reservations,
                       const QString& mode) {
    return "bg" + QString::number(rooms) + "_" + templateText + (reservations ? "re" : "") + "_" +
           mode;
}

QPixmap LoadPicture(const QString& windowsPath) {
    QPixmap pm;
    if (platform::fileExists(windowsPath))
        pm.load(platform::localPath(windowsPath));
    return pm;
}

QPixmap FitLogo(const QPixmap& picture, const QSize& panel) {
    if (picture.isNull() || panel.isEmpty())
        return picture;
    // Judged by the device-independent size, so a high-DPI pixmap is compared at the size it is
    // drawn.
    const QSize own = picture.deviceIndependentSize().toSize();
    if (own.width() <= panel.width() && own.height() <= panel.height())
        return picture;
    // Example: a 2800 x 1400 logo in a 1400 x 1400 panel becomes 1400 x 700.
    return picture.scaled(panel, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QColor EdgeColour(const QImage& picture) {
    if (picture.isNull())
        return Qt::black;
    QHash<QRgb, int> seen;
    const int w = picture.width(), h = picture.height();
    // Alpha is forced opaque, so one colour with different transparencies counts as one.
    auto count = [&](int x, int y) { ++seen[picture.pixel(x, y) | 0xff000000u]; };
    for (int x = 0; x < w; ++x) {
        count(x, 0);
        count(x, h - 1);
    }
    // Starts at 1 and stops before h - 1 so the corners, already counted by the row loop, are not
    // counted again; a 4 x 3 picture counts 8 + 2 = 10 pixels.
    for (int y = 1; y < h - 1; ++y) {
        count(0, y);
        count(w - 1, y);
    }
    QRgb most = qRgb(0, 0, 0);
    int times = 0;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        if (it.value() > times || (it.value() == times && it.key() < most)) {
            most = it.key();
            times = it.value();
        }
    return QColor(most);
}

Background::Background(const config::Settings& settings, QLabel* ImgBack, QObject* parent)
    : QObject(parent), settings_(settings), ImgBack_(ImgBack) {
    tick_.setObjectName("Timer5");
    tick_.setInterval(TickMs);
    connect(&tick_, &QTimer::timeout, this, &Background::Timer5_Timer);
    tick_.start();
}

void Background::setMode(const QString& mode) {
    name_ = BackgroundName(settings_.roomCount(), QString::number(settings_.templateNo),
                           settings_.reservationsApart, mode);
    load(false);
}

void Background::Timer5_Timer() {
    // With limit_ 0 (no minutes set), every tick reaches the change.
    ++counter_;
    if (counter_ < limit_)
        return;
    counter_ = 0;
    // The suffix is added once; later ticks reload the same "_o" name.
    if (!name_.endsWith('o'))
        name_ += "_o";
    // A site without the change picture keeps the mode's picture rather than a bare window.
    load(true);
}

void Background::load(bool keepWhenMissing) {
    // A missing picture shows nothing and is not reported: a site may lack the pictures of a
    // mode it never uses.
    const QPixmap pm = LoadPicture(PictureFolder + name_ + ".gif");
    if (pm.isNull() && keepWhenMissing)
        return;
    if (pm.isNull())
        ImgBack_->clear();
    else
        ImgBack_->setPixmap(screenPicture(pm));
    // A null picture gives a null image, so a cleared background reports black.
    const QColor edge = EdgeColour(pm.toImage());
    if (edge != edgeColour_) {
        edgeColour_ = edge;
        emit edgeColourChanged(edge);
    }
}

void ScreenInit(const config::Settings& settings, QLabel* ImgBack, QWidget* pnlCall,
                QWidget* FrmCallPnl, QLabel* pnlLogo, RoomPanels* panels) {
    ImgBack->show();
    pnlCall->hide();
    if (FrmCallPnl)
        FrmCallPnl->hide();

    if (settings.logoShown) {
        pnlLogo->setGeometry(pxRect(13725, 9795, 1400, 1400));
        pnlLogo->setAlignment(Qt::AlignCenter);
        const QString& path = settings.logoPath;
        // An empty logo path is not looked up and leaves the logo panel cleared.
        const QPixmap logo = path.isEmpty() ? QPixmap() : LoadPicture(path);
        if (logo.isNull())
            pnlLogo->clear();
        else
            pnlLogo->setPixmap(FitLogo(screenPicture(logo), pnlLogo->size()));
        pnlLogo->show();
    } else {
        pnlLogo->hide();
    }

    panels->hideAll();
}

} // namespace screen
