// The settings dialog on the running display, as an operator opens it: F2 on the real program
// under X, while a consultation room's call arrives over UDP.
#include "platform/codepage.h"
#include "tests/net/display_support.h"
#include "tests/net/net_support.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>

using nettest::waitUntil;

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

QStringList windows(qint64 pid, const QString& name) {
    const QString out = nettest::runProgram("xdotool", {"search", "--all", "--onlyvisible", "--pid",
                                                        QString::number(pid), "--name", name});
    return out.isEmpty() ? QStringList() : out.split('\n');
}

QRect geometryOf(const QString& window) {
    const QString out = nettest::runProgram("xdotool", {"getwindowgeometry", window});
    const auto pos = QRegularExpression(R"(Position: (-?\d+),(-?\d+))").match(out);
    const auto size = QRegularExpression(R"(Geometry: (\d+)x(\d+))").match(out);
    if (!pos.hasMatch() || !size.hasMatch())
        return {};
    return {pos.captured(1).toInt(), pos.captured(2).toInt(), size.captured(1).toInt(),
            size.captured(2).toInt()};
}

// Every visible window of the process, titled or not.
int visibleWindows(qint64 pid) {
    const QString out = nettest::runProgram(
        "xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid), "--name", ".*"});
    return out.isEmpty() ? 0 : int(out.split('\n').size());
}

// The display program on the settings a test writes, its main window shown.
class SettingsDialogOnTheDisplay : public testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X display";
        if (!nettest::enterPrivateNetwork())
            GTEST_SKIP() << "needs a network namespace of its own (root) for port 9030";
    }
    void TearDown() override {
        display.kill();
        display.waitForFinished(5000);
    }
    void start(const char* settings) {
        drives.write("c/dudaruvar/KovCall.ini", platform::toCp949(u(settings)));
        display.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        display.start(testenv::binDir() + "/kovcall", {});
        ASSERT_TRUE(display.waitForStarted());
        pid = display.processId();
        const QString window = nettest::waitForMainWindow(pid, 20000);
        ASSERT_FALSE(window.isEmpty()) << "the main window did not show";
        main = QStringList{window};
    }
    testenv::Drives drives;
    QProcess display;
    qint64 pid = 0;
    QStringList main;
};

} // namespace

TEST_F(SettingsDialogOnTheDisplay, F2OpensItCentredWhileACallStillShows) {
    // Two rooms, the window dragged away from the corner, calls in the popup window.
    ASSERT_NO_FATAL_FAILURE(start("[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n"
                                  "[FormSet]\r\nLeft=-1500\r\nTop=-750\r\n"
                                  "[호출화면보일부분설정]\r\n호출화면보일부분0=True\r\n"));
    const QRect mainRect = geometryOf(main.first());
    ASSERT_EQ(mainRect, QRect(-100, -50, 1024, 768));
    const int before = visibleWindows(pid);

    nettest::runProgram("xdotool", {"windowfocus", "--sync", main.first()});
    nettest::runProgram("xdotool", {"key", "--window", main.first(), "F2"});
    QStringList dialog;
    ASSERT_TRUE(
        waitUntil([&] { return !(dialog = windows(pid, u("^환경설정$"))).isEmpty(); }, 10000))
        << "F2 did not open the settings dialog";
    const QRect d = geometryOf(dialog.first());
    EXPECT_EQ(d.size(), QSize(535, 600));
    EXPECT_EQ(d.topLeft(),
              QPoint(mainRect.left() + (1024 - 535) / 2, mainRect.top() + (768 - 600) / 2));

    // The ticker runs on behind the dialog: where the text enters, right of the dialog, the
    // picture keeps changing.
    auto tickerStrip = [&] {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, mainRect.left() + 800, mainRect.top() + 690, 80, 25)
            .toImage();
    };
    const QImage strip = tickerStrip();
    EXPECT_TRUE(waitUntil([&] { return tickerStrip() != strip; }, 3000))
        << "the ticker stood still while the dialog was open";

    // A consultation room calls while the dialog is open: the call popup comes up.
    QProcess sender;
    sender.start(testenv::binDir() + "/kovcall-send", {u("<1^Call^123^홍길동^1^0-2^093015^1|>")});
    ASSERT_TRUE(sender.waitForFinished(10000));
    ASSERT_EQ(sender.exitCode(), 0);
    EXPECT_TRUE(waitUntil([&] { return visibleWindows(pid) >= before + 2; }, 10000))
        << "the call did not show while the dialog was open";
    EXPECT_FALSE(windows(pid, u("^환경설정$")).isEmpty()) << "the dialog stays open";
    if (!qEnvironmentVariableIsEmpty("KOVCALL_SHOTS")) {
        QThread::msleep(300);
        nettest::runProgram(
            "import",
            {"-window", "root", qEnvironmentVariable("KOVCALL_SHOTS") + "/dialog-call-behind.png"});
    }

    // Escape closes it like its close box; the main window takes the keys again.
    nettest::runProgram("xdotool", {"windowfocus", "--sync", dialog.first()});
    testenv::pressKey(dialog.first(), "Escape");
    EXPECT_TRUE(waitUntil([&] { return windows(pid, u("^환경설정$")).isEmpty(); }, 5000));
    nettest::runProgram("xdotool", {"windowfocus", "--sync", main.first()});
    nettest::runProgram("xdotool", {"key", "--window", main.first(), "F2"});
    EXPECT_TRUE(waitUntil([&] { return !windows(pid, u("^환경설정$")).isEmpty(); }, 10000))
        << "F2 after the dialog closed did not open it again";
}

namespace {

// Clicks at a place of a window, in the window's own pixels.
void clickAt(const QString& window, int x, int y) {
    nettest::runProgram("xdotool", {"mousemove", "--window", window, QString::number(x),
                                    QString::number(y), "click", "1"});
}

void screenshot(const char* name) {
    if (qEnvironmentVariableIsEmpty("KOVCALL_SHOTS"))
        return;
    QThread::msleep(300);
    nettest::runProgram("import",
                        {"-window", "root", qEnvironmentVariable("KOVCALL_SHOTS") + "/" + name});
}

} // namespace

TEST_F(SettingsDialogOnTheDisplay, SaveKeepsWhatTheDisplayTakesBeyondTheSpinners) {
    // A background time and a ticker speed beyond what the spinners offer, from a hand edit.
    ASSERT_NO_FATAL_FAILURE(start("[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n"
                                  "[전환시간설정]\r\n배경전환=120\r\n"
                                  "[안내멘트설정]\r\n흐르는속도=1500\r\n"));
    auto fileText = [&] { return platform::fromCp949(drives.read("c/dudaruvar/KovCall.ini")); };
    auto openDialog = [&] {
        nettest::runProgram("xdotool", {"windowfocus", "--sync", main.first()});
        nettest::runProgram("xdotool", {"key", "--window", main.first(), "F2"});
        QStringList dialog;
        waitUntil([&] { return !(dialog = windows(pid, u("^환경설정$"))).isEmpty(); }, 10000);
        return dialog.isEmpty() ? QString() : dialog.first();
    };
    auto dialogClosed = [&] {
        return waitUntil([&] { return windows(pid, u("^환경설정$")).isEmpty(); }, 10000);
    };
    // The Save button, as the dialog places it.
    const QPoint save(356 + 81 / 2, 546 + 42 / 2);

    // Save without touching anything: the dialog closes and both values stay.
    QString dialog = openDialog();
    ASSERT_FALSE(dialog.isEmpty()) << "F2 did not open the settings dialog";
    screenshot("save-untouched-open.png");
    clickAt(dialog, save.x(), save.y());
    ASSERT_TRUE(dialogClosed()) << "the untouched Save was refused";
    EXPECT_TRUE(fileText().contains(u("배경전환=120\r\n"))) << fileText().toStdString();
    EXPECT_TRUE(fileText().contains(u("흐르는속도=1500\r\n"))) << fileText().toStdString();

    // Then a new guidance text, typed on the screen tab: saved, and both values still there.
    dialog = openDialog();
    ASSERT_FALSE(dialog.isEmpty());
    clickAt(dialog, 6 + 523 * 3 / 10, 20);   // tab "화면 설정", the second of five
    clickAt(dialog, 6 + 48 + 16 + 100, 300); // the guidance box
    nettest::runProgram("xdotool", {"key", "--window", dialog, "ctrl+a"});
    nettest::runProgram("xdotool",
                        {"type", "--window", dialog, "--delay", "30", "Welcome to our clinic"});
    screenshot("save-guidance-typed.png");
    clickAt(dialog, save.x(), save.y());
    ASSERT_TRUE(dialogClosed()) << "the Save of a new guidance text was refused";
    EXPECT_TRUE(fileText().contains(u("안내멘트=Welcome to our clinic\r\n")))
        << fileText().toStdString();
    EXPECT_TRUE(fileText().contains(u("배경전환=120\r\n")));
    EXPECT_TRUE(fileText().contains(u("흐르는속도=1500\r\n")));
    screenshot("save-guidance-saved.png");
}
