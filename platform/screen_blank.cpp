#include "platform/screen_blank.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

// Xlib's macros clash with Qt's names: Qt headers come first.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

namespace platform {

namespace {

Display* dpy(void* d) {
    return static_cast<Display*>(d);
}

} // namespace

ScreenBlankHold::ScreenBlankHold(const QString& stateFile) : stateFile_(stateFile) {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return;
    display_ = d;
    XGetScreenSaver(d, &timeout_, &interval_, &preferBlanking_, &allowExposures_);
    int event = 0, error = 0;
    dpms_ = DPMSQueryExtension(d, &event, &error) && DPMSCapable(d);
    if (dpms_) {
        CARD16 level = 0;
        BOOL on = False;
        DPMSInfo(d, &level, &on);
        dpmsEnabled_ = on;
    }

    // Settings left held by a display that did not end cleanly are not the site's: take the
    // ones it found.
    QFile saved(stateFile_);
    if (timeout_ == 0 && saved.open(QIODevice::ReadOnly)) {
        const QStringList v = QString::fromLatin1(saved.readAll()).split(' ');
        if (v.size() == 5) {
            timeout_ = v[0].toInt();
            interval_ = v[1].toInt();
            preferBlanking_ = v[2].toInt();
            allowExposures_ = v[3].toInt();
            dpmsEnabled_ = dpmsEnabled_ || v[4] == "1";
        }
        saved.close();
    }
    QDir().mkpath(QFileInfo(stateFile_).path());
    QFile out(stateFile_);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(QStringLiteral("%1 %2 %3 %4 %5")
                      .arg(timeout_)
                      .arg(interval_)
                      .arg(preferBlanking_)
                      .arg(allowExposures_)
                      .arg(dpmsEnabled_ ? 1 : 0)
                      .toLatin1());

    // The suspension belongs to this connection, so the server lifts it if the display dies;
    // the timeout of 0 and DPMS off are what `xset q` and other tools see.
    XScreenSaverSuspend(d, True);
    XSetScreenSaver(d, 0, interval_, preferBlanking_, allowExposures_);
    XResetScreenSaver(d);
    if (dpms_)
        DPMSDisable(d);
    XFlush(d);
}

ScreenBlankHold::~ScreenBlankHold() {
    Display* d = dpy(display_);
    if (!d)
        return;
    XSetScreenSaver(d, timeout_, interval_, preferBlanking_, allowExposures_);
    if (dpms_ && dpmsEnabled_)
        DPMSEnable(d);
    XScreenSaverSuspend(d, False);
    XSync(d, False);
    XCloseDisplay(d);
    QFile::remove(stateFile_);
}

} // namespace platform
