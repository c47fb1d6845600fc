// The display program itself under a flood of messages from kovcall-send: it must keep running
// and drawing, and log every message it accepted, in order. Its memory is printed for the
// reader, not judged: 20000 short messages stay small whether or not the queue has a bound.
#include "platform/codepage.h"
#include "tests/net/display_support.h"
#include "tests/net/net_support.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>

using nettest::waitUntil;

namespace {

long long statusKb(qint64 pid, const char* field) {
    QFile f(QString("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The menu button of the main window at (0, 0): its caption changes with F12. Other tests may
// show windows on the same X server, so ours is raised first.
QImage menuButton(const QString& window) {
    nettest::runProgram("xdotool", {"windowraise", window});
    return QGuiApplication::primaryScreen()->grabWindow(0, 16, 640, 83, 21).toImage();
}

} // namespace

TEST(DisplayFlood, KeepsRunningAndDrawingAndLogsEveryAcceptedMessageInOrder) {
    if (const QString why = nettest::enterDisplayTest(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    testenv::Drives drives;
    QDir().mkpath(drives.path("c/dudaruvar/logfiles"));
    drives.write("c/dudaruvar/KovCall.ini",
                 platform::toCp949(QString::fromUtf8("[진료실설정]\r\n진료실1=1\r\n")));

    // Bound once a probe is logged; shown once the window carries its title.
    const QString logFile =
        drives.path("c/dudaruvar/logfiles/") + QDate::currentDate().toString("yyyyMMdd") + ".txt";
    nettest::DisplayProcess display;
    // Its standard error is read: a queue that ran full says so there.
    ASSERT_TRUE(display.start(logFile, true));
    const QString window = display.window();
    // The window is drawn (the button shows a caption, not one flat colour) and stands still.
    QImage buttonBefore;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QImage previous = buttonBefore;
            QThread::msleep(300);
            buttonBefore = menuButton(window);
            return !previous.isNull() && buttonBefore == previous &&
                   !nettest::flatImage(buttonBefore);
        },
        20000));
    const long long rssBefore = statusKb(display.pid(), "VmRSS:");
    const qsizetype probes =
        nettest::logLines(drives.read(logFile.mid(drives.root().size() + 1))).size();

    const QStringList messages = nettest::floodMessages(20000);
    const long long dropsBefore = nettest::udpCounter("InErrors");
    QProcess sender;
    sender.start(testenv::binDir() + "/kovcall-send", {"--interval", "0.1"});
    ASSERT_TRUE(sender.waitForStarted());
    sender.write((messages.join('\n') + '\n').toUtf8());
    sender.closeWriteChannel();

    // Half-way through, the operator presses F12: the display must answer and redraw.
    waitUntil([] { return false; }, 1000);
    nettest::runProgram("xdotool", {"windowfocus", window});
    nettest::runProgram("xdotool", {"key", "F12"});
    QImage buttonDuring;
    waitUntil(
        [&] {
            buttonDuring = menuButton(window);
            return buttonDuring != buttonBefore;
        },
        3000);
    EXPECT_NE(buttonDuring, buttonBefore) << "the display did not redraw during the flood";

    ASSERT_TRUE(waitUntil([&] { return sender.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(sender.exitCode(), 0);
    // F12 again switches back: the same caption, drawn again.
    nettest::runProgram("xdotool", {"windowfocus", window});
    nettest::runProgram("xdotool", {"key", "F12"});
    EXPECT_TRUE(waitUntil([&] { return menuButton(window) == buttonBefore; }, 3000));
    const long long dropped = nettest::udpCounter("InErrors") - dropsBefore;

    QStringList framedSent;
    for (const QString& m : messages)
        if (nettest::framed(m))
            framedSent << m;
    const QString relative = logFile.mid(drives.root().size() + 1);
    // Logged as they are received: done once every datagram is there, or once the queue has
    // told that it ran full and the log has stood still for a second.
    QList<QByteArray> lines;
    QString err;
    qsizetype before = -1;
    waitUntil(
        [&] {
            lines = nettest::logLines(drives.read(relative));
            err += display.readStandardError();
            if (lines.size() >= probes + framedSent.size() - dropped)
                return true;
            const bool still = lines.size() == before;
            before = lines.size();
            QThread::msleep(1000);
            return still && err.contains("messages dropped");
        },
        30000);
    EXPECT_TRUE(display.running());
    const long long rssPeak = statusKb(display.pid(), "VmHWM:");
    std::printf("[ flood    ] display memory: %lld KB before the flood, peak %lld KB; %lld of "
                "20000 datagrams dropped by the kernel\n",
                rssBefore, rssPeak, dropped);

    // Every accepted message, in the order sent, each once, none made up. The kernel's count of
    // drops takes in the unframed datagrams too, which are never logged: the lines lie between
    // the framed messages less every drop and all framed messages. A call every tenth message
    // holds the pump behind its popup, so the queue may run full as well: then what is beyond
    // its bound is dropped, not logged, and told on standard error.
    lines = lines.mid(probes);
    const qsizetype delivered = framedSent.size() - dropped;
    EXPECT_LE(lines.size(), framedSent.size());
    EXPECT_GE(lines.size(), std::min<qsizetype>(delivered, 10000));
    if (lines.size() < delivered) {
        EXPECT_TRUE(err.contains("messages dropped")) << err.toStdString();
    }
    qsizetype at = 0;
    for (const QByteArray& line : lines) {
        const QString message = platform::fromCp949(line).mid(10);
        while (at < framedSent.size() && framedSent[at] != message)
            ++at;
        ASSERT_LT(at, framedSent.size()) << "out of order or unknown: " << line.constData();
        ++at;
    }
}
