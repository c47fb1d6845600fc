// The display program receiving bytes that are not CP949 over real UDP: the log keeps them as
// they came and the fields after them are read where they are.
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
#include <gtest/gtest.h>

using nettest::waitUntil;

namespace {

// The call popup of the display: its only visible window of 500 x 400 pixels.
QRect popupGeometry(qint64 pid) {
    const QString ids = nettest::runProgram("xdotool", {"search", "--all", "--onlyvisible", "--pid",
                                                        QString::number(pid), "--name", ".*"});
    for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
        QRect r;
        for (const QString& kv :
             nettest::runProgram("xdotool", {"getwindowgeometry", "--shell", id}).split('\n')) {
            const int v = kv.section('=', 1).toInt();
            if (kv.startsWith("X="))
                r.moveLeft(v);
            else if (kv.startsWith("Y="))
                r.moveTop(v);
            else if (kv.startsWith("WIDTH="))
                r.setWidth(v);
            else if (kv.startsWith("HEIGHT="))
                r.setHeight(v);
        }
        if (r.size() == QSize(500, 400)) {
            nettest::runProgram("xdotool", {"windowraise", id});
            return r;
        }
    }
    return {};
}

struct Popup {
    QImage name; // the name's line
    QImage room; // the room number below it
};

// Sends a call and grabs the popup it opens, then waits until the popup is gone again.
std::optional<Popup> callAndGrab(qint64 pid, const QByteArray& datagram) {
    nettest::sendDatagrams(9030, {datagram});
    QRect r;
    if (!waitUntil([&] { return !(r = popupGeometry(pid)).isEmpty(); }, 10000))
        return std::nullopt;
    // Grabbed once the name and the room are painted.
    Popup p;
    waitUntil(
        [&] {
            const QImage shot = QGuiApplication::primaryScreen()
                                    ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
                                    .toImage();
            p = Popup{shot.copy(100, 90, 240, 68), shot.copy(100, 160, 60, 85)};
            return !nettest::flatImage(p.name) && !nettest::flatImage(p.room);
        },
        2000);
    waitUntil([&] { return popupGeometry(pid).isEmpty(); }, 10000);
    return p;
}

} // namespace

TEST(DisplayCodepage, BytesOutsideCp949AreLoggedAsTheyCameAndTheFieldsAfterThemStayPut) {
    if (const QString why = nettest::enterDisplayTest(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    testenv::Drives drives;
    QDir().mkpath(drives.path("c/dudaruvar/logfiles"));
    drives.write(
        "c/dudaruvar/KovCall.ini",
        platform::toCp949(QString::fromUtf8("[진료실설정]\r\n진료실2=1\r\n"
                                            "[호출화면보일부분설정]\r\n호출화면보일부분0=True\r\n"
                                            "[전환시간설정]\r\n화면대기=3\r\n")));

    nettest::DisplayProcess display;
    const QString logFile =
        "c/dudaruvar/logfiles/" + QDate::currentDate().toString("yyyyMMdd") + ".txt";
    ASSERT_TRUE(display.start(drives.path(logFile)));

    // The same call to room 2, once with a name in CP949 (홍) and once with the pair A2 E8,
    // which no CP949 character has, right before a field separator.
    const QByteArray reference("<1^Call^1^\xC8\xAB^1^0-2^093015^1|>");
    const QByteArray foreign("<1^Call^2^\xA2\xE8^1^0-2^093015^1|>");
    const std::optional<Popup> expected = callAndGrab(display.pid(), reference);
    ASSERT_TRUE(expected) << "the reference call opened no popup";
    const std::optional<Popup> shown = callAndGrab(display.pid(), foreign);
    ASSERT_TRUE(shown) << "the call with A2 E8 in its name opened no popup: its room was lost";
    EXPECT_EQ(shown->room, expected->room) << "not called to room 2";
    EXPECT_FALSE(nettest::flatImage(shown->name));
    EXPECT_NE(shown->name, expected->name);

    QList<QByteArray> lines;
    ASSERT_TRUE(waitUntil(
        [&] {
            lines = nettest::logLines(drives.read(logFile));
            return !lines.isEmpty() && lines.back().contains("Call^2^");
        },
        5000));
    EXPECT_EQ(nettest::unescapeLogText(lines.back().mid(10)), foreign);
    EXPECT_EQ(nettest::unescapeLogText(lines[lines.size() - 2].mid(10)), reference);
    EXPECT_TRUE(display.running());
}
