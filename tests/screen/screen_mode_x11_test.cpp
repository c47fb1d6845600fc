// Screen modes on a real X server: the window shape as the server holds it, and the TV program.
#include "app/call_presenter.h"
#include "app/main_window.h"
#include "app/screen_modes.h"
#include "app/startup_sequence.h"
#include "platform/codepage.h"
#include "platform/x11_windows.h"
#include "screen/call_popup.h"
#include "screen/tv_program.h"
#include "screen/window_shapes.h"
#include "tests/support/test_env.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <QMessageBox>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

bool windowTitled(const QString& title) {
    for (const auto& w : platform::topLevelWindows())
        if (w.title == title)
            return true;
    return false;
}

class ScreenModeX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X server (scripts/test starts Xvfb)";
    }
    // A main window loaded from the given settings and shown, without its start-up stage.
    std::unique_ptr<app::MainWindow> display(const QString& settings) {
        drives.reset(); // restores the environment before the next folder takes over
        drives = std::make_unique<testenv::Drives>();
        drives->write("c/dudaruvar/KovCall.ini", platform::toCp949(settings));
        auto w = std::make_unique<app::MainWindow>();
        EXPECT_TRUE(w->load());
        w->startup()->skip();
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }
    std::unique_ptr<testenv::Drives> drives;
};

} // namespace

TEST_F(ScreenModeX11, TheServerHoldsTheShapeOfEveryLayoutInBothModes) {
    struct Case {
        const char* rooms;
        int t;
    } cases[] = {{"1", 1},  {"1", 2},  {"1", 3},   {"12", 1},  {"12", 2},   {"12", 3},  {"12", 4},
                 {"12", 5}, {"12", 6}, {"123", 1}, {"123", 2}, {"1234", 1}, {"1234", 3}};
    for (const auto& c : cases) {
        QString settings = u("[템플릿설정]\r\n템플릿번호=%1\r\n[진료실설정]\r\n").arg(c.t);
        for (QChar d : QString(c.rooms))
            settings += u("진료실%1=1\r\n").arg(d);
        auto w = display(settings);
        const int n = int(strlen(c.rooms));
        for (bool channel : {false, true}) {
            QRegion expected = screen::WindowShape(n, c.t, channel);
            if (expected.isEmpty())
                expected = QRegion(0, 0, 1024, 768);
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return testenv::serverShape(w.get()) == expected; }, 2000))
                << c.rooms << "/" << c.t << (channel ? " channel" : " bar");
            w->screenModes()->switchMode();
        }
    }
}

TEST_F(ScreenModeX11, TwoF12PressesBringBackTheBarMode) {
    auto w = display(u("[진료실설정]\r\n진료실1=1\r\n"));
    auto* button = w->findChild<QPushButton*>("cmdMnuView");
    EXPECT_EQ(button->text(), u("채널변경")); // the caption names the other mode
    EXPECT_EQ(button->geometry(), QRect(16, 640, 83, 21));
    QTest::keyClick(w.get(), Qt::Key_F12);
    EXPECT_EQ(button->text(), u("멘트보기"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return testenv::serverShape(w.get()) == screen::WindowShape(1, 1, true); }, 2000));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->text(), u("채널변경"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return testenv::serverShape(w.get()) == screen::WindowShape(1, 1, false); }, 2000));
}

TEST_F(ScreenModeX11, EscapeClosesTheWindowTitledAfterTheCommandAndLeavesOthers) {
    QProcess tv, other;
    tv.start("xmessage", {"-title", "TVView", "television"});
    other.start("xmessage", {"-title", "notes", "other program"});
    ASSERT_TRUE(
        QTest::qWaitFor([] { return windowTitled("TVView") && windowTitled("notes"); }, 5000));

    // The command names a Windows program that cannot run here; its title still finds the window.
    auto w = display(u("[실행할프로그램설정]\r\n프로그램=C:\\TV\\tvview.exe\r\n"));
    w->startup()->revealNow();
    // The message is a window of its own: the opening where the TV would be is cut away.
    QMessageBox* error = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            error = w->findChild<QMessageBox*>("TvProgramError");
            return error && error->isVisible();
        },
        2000));
    EXPECT_TRUE(error->text().contains("C:\\TV\\tvview.exe"));
    EXPECT_TRUE(error->isWindow());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(error));
    EXPECT_TRUE(w->isVisible()); // the display still shows

    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_TRUE(tv.waitForFinished(5000));
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished();
}

TEST_F(ScreenModeX11, ALinuxCommandWithArgumentsClosesByItsProgramsTitle) {
    // The detached program is handed to this process when its first parent ends, so its exit
    // status can be read here: a close request ends it with a status, SIGTERM with a signal.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // xmessage under a name of this test's own: tests running beside it on the same X server
    // close windows titled "xmessage" too.
    QTemporaryDir dir;
    const QString name = QString("kovtv%1").arg(QCoreApplication::applicationPid());
    const QString program = dir.path() + '/' + name;
    ASSERT_TRUE(QFile::link("/usr/bin/xmessage", program));
    // Another program's window with the same title: only a close by title reaches it.
    QProcess sameTitle;
    sameTitle.start(program, {"same title"});
    auto w = display(u("[실행할프로그램설정]\r\n프로그램=") + program + u(" TV\r\n"));
    w->startup()->revealNow();
    qint64 pid = 0;
    auto started = [&] {
        QProcess pgrep;
        pgrep.start("pgrep", {"-n", "-x", "-f", program + " TV"});
        pgrep.waitForFinished();
        pid = pgrep.readAllStandardOutput().trimmed().toLongLong();
        return pid > 0;
    };
    ASSERT_TRUE(QTest::qWaitFor(started, 20000));
    auto twoWindows = [&] {
        int n = 0;
        for (const auto& win : platform::topLevelWindows())
            n += win.title == name;
        return n >= 2;
    };
    // Two programs starting on a busy machine can take a while to map their windows.
    ASSERT_TRUE(QTest::qWaitFor(twoWindows, 20000));

    QTest::keyClick(w.get(), Qt::Key_Escape);
    int status = 0;
    ASSERT_EQ(::waitpid(pid_t(pid), &status, 0), pid_t(pid));
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(sameTitle.waitForFinished(5000));
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST_F(ScreenModeX11, EscapeClosesTheProgramTheDisplayStarted) {
    auto w =
        display(u("[실행할프로그램설정]\r\n프로그램=mpv --no-config --vo=x11 --ao=null --idle=yes "
                  "--force-window=yes --title=\"Channel 7 live\"\r\n"));
    QTest::qWait(100);
    w->startup()->revealNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowTitled("Channel 7 live"); }, 10000));
    qint64 pid = 0;
    for (const auto& win : platform::topLevelWindows())
        if (win.title == "Channel 7 live")
            pid = win.pid;
    ASSERT_GT(pid, 0);
    // Its title has nothing to do with the command: the display closes it as the program it
    // started.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !testenv::processRunning(pid); }, 5000));
}

TEST_F(ScreenModeX11, AProgramWithoutWindowsEndsWithSigterm) {
    auto w = display(u("[실행할프로그램설정]\r\n프로그램=sleep 613\r\n"));
    w->startup()->revealNow();
    qint64 pid = 0;
    auto started = [&] {
        QProcess pgrep;
        pgrep.start("pgrep", {"-n", "-f", "bin/sleep 613$"});
        pgrep.waitForFinished();
        pid = pgrep.readAllStandardOutput().trimmed().toLongLong();
        return pid > 0;
    };
    ASSERT_TRUE(QTest::qWaitFor(started, 5000));
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !testenv::processRunning(pid); }, 2000));
}

TEST_F(ScreenModeX11, TheDisplayStaysAboveAProgramMappedAfterIt) {
    auto w = display(u("[진료실설정]\r\n진료실1=1\r\n"));
    QProcess later;
    later.start("xmessage", {"-title", "late window", "-geometry", "400x300+300+200", "x"});
    ASSERT_TRUE(QTest::qWaitFor([] { return windowTitled("late window"); }, 5000));
    // The display's window is raised back above it.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return testenv::stackedAbove(w->winId(), "late window"); }, 3000));
    later.kill();
    later.waitForFinished();
}

TEST_F(ScreenModeX11, PopupPlacementOnTheScreen) {
    struct Case {
        const char* onlyCalls;
        QPoint corner;
    } cases[] = {{"0", QPoint(262, 164)}, {"1", QPoint(262, 184)}};
    for (const auto& c : cases) {
        auto w = display(u("[호출패널만보일설정]\r\n사용여부=%1\r\n").arg(c.onlyCalls));
        w->move(0, 0);
        w->callPresenter()->present(u("홍길동"), "1");
        QWidget* popup = w->callPopup()->popup();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        EXPECT_EQ(popup->frameGeometry().topLeft(), c.corner) << c.onlyCalls;
        w->callPresenter()->endHold();
    }
}
