/*
 * Helpers for tests that run the display program as a process of its own on an X server: running a
 * program such as xdotool for its output, telling whether a screen grab is one flat colour,
 * finding the main window by process id, and starting and ending the display.
 * DisplayProcess::start launches the program, directly or through a wrapper command line. It then
 * sends probe datagrams to port 9030 until the log file at logPath exists, and only after that
 * waits for the start-up window to come and the main window to follow. The destructor asks a
 * running display to end and kills it if it has not ended within five seconds.
 */
#include "tests/net/display_support.h"

#include "tests/net/net_support.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QGuiApplication>
#include <QThread>

namespace nettest {

QString runProgram(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // The wait's result is not checked: a program still running after ten seconds gives whatever
    // output was available by then.
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool flatImage(const QImage& image) {
    // Every pixel is compared with the one at (0, 0); an image with no pixels has nothing to
    // differ and counts as flat.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
    return true;
}

QString waitForMainWindow(qint64 pid, int timeoutMs) {
    // Other tests' windows may share the X server under the same titles: the process tells.
    const auto shown = [pid](const char* title) {
        return runProgram("xdotool", {"search", "--all", "--onlyvisible", "--pid",
                                      QString::number(pid), "--name", title})
            .section('\n', 0, 0);
    };
    // The main window's title also matches "^Kov " while it flashes up before the start-up window.
    // It is therefore taken only after "KovSQL Call" has been seen and has gone again. "KovSQL
    // Call" never matches "^Kov " because of the space.
    bool startupSeen = false;
    QString window;
    waitUntil(
        [&] {
            if (!shown("^KovSQL Call").isEmpty()) {
                startupSeen = true;
                return false;
            }
            return startupSeen && !(window = shown("^Kov ")).isEmpty();
        },
        timeoutMs);
    return window;
}

QString enterDisplayTest() {
    if (QGuiApplication::platformName() != "xcb")
        return "needs an X display";
    if (!enterPrivateNetwork())
        return "needs a network namespace of its own (root) for port 9030";
    return {};
}

DisplayProcess::~DisplayProcess() {
    if (process_.state() == QProcess::NotRunning)
        return;
    // The process gets five seconds to end on its own before it is killed; the last wait lets the
    // killed process be reaped.
    process_.terminate();
    if (!process_.waitForFinished(5000))
        process_.kill();
    process_.waitForFinished(5000);
}

bool DisplayProcess::start(const QString& logPath, bool captureErrors, const QStringList& runAs) {
    // Separate channels keep standard error for readStandardError(); otherwise it goes straight to
    // the test's own standard error.
    process_.setProcessChannelMode(captureErrors ? QProcess::SeparateChannels
                                                 : QProcess::ForwardedErrorChannel);
    const QString display = testenv::binDir() + "/kovcall";
    if (runAs.isEmpty())
        process_.start(display, {});
    else
        process_.start(runAs.first(), runAs.mid(1) << display);
    if (!process_.waitForStarted())
        return false;
    const bool bound = waitUntil(
        [&] {
            // The probe is sent again every 100 ms, since one sent before the display listens is
            // lost. The log file appearing shows that a probe arrived.
            sendDatagrams(9030, {"<0^probe>"});
            QThread::msleep(100);
            return QFile::exists(logPath);
        },
        20000);
    if (!bound)
        return false;
    window_ = waitForMainWindow(pid(), 20000);
    return !window_.isEmpty();
}

} // namespace nettest
