// The display as a user starts it: the real program under X, keys sent through the X server.
#include "config/kovcall.h"
#include "config/settings.h"
#include "platform/codepage.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// X window id of the display's main window once it is mapped. Other tests' windows may share
// the X server under the same title, so the process tells which is ours.
QString mainWindowId(qint64 pid) {
    return run("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(pid),
                           "--name", u("^Kov 대기자시스템 \\(Version")})
        .section('\n', 0, 0);
}

class DisplayProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X server (scripts/test starts Xvfb)";
        KovCall::IniPath = "c:\\dudaruvar\\KovCall.ini";
    }
    void TearDown() override {
        for (QProcess* p : {&first, &second})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
    }
    void start(QProcess& p) {
        p.setProgram(testenv::binDir() + "/kovcall");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KOVCALL_DRIVES", drives.root());
        env.insert("QT_QPA_PLATFORM", "xcb");
        p.setProcessEnvironment(env);
        p.start();
        ASSERT_TRUE(p.waitForStarted());
    }
    testenv::Drives drives;
    QProcess first, second;
};

} // namespace

TEST_F(DisplayProgram, FirstStartSecondStartAndEscape) {
    const QString ini = drives.path("c/DudAruvAR/KovCall.ini");
    start(first);
    // The main window maps after the start-up window (three seconds); by then the load step
    // has written the first-run settings.
    QString id;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !(id = mainWindowId(first.processId())).isEmpty(); }, 20000));
    EXPECT_TRUE(run("xdotool", {"getwindowgeometry", id}).contains("1024x768"));
    const QString text = platform::fromCp949(drives.read("c/DudAruvAR/KovCall.ini"));
    EXPECT_TRUE(text.contains(u("[음성호출설정]\r\n음성호출사용여부0=True\r\n음성호출시간=0\r\n")))
        << text.toStdString();

    // A second start while the first runs ends at once and changes nothing.
    const QDateTime stamp = QFileInfo(ini).lastModified();
    start(second);
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(QFileInfo(ini).lastModified(), stamp);
    EXPECT_EQ(first.state(), QProcess::Running);

    // ESC on the main window ends the display.
    run("xdotool", {"windowfocus", "--sync", id});
    testenv::pressKey(id, "Escape");
    ASSERT_TRUE(first.waitForFinished(10000)) << "ESC did not end the display";
    EXPECT_EQ(first.exitCode(), 0);
    const config::SettingsFile file = config::SettingsFile::read();
    EXPECT_EQ(file.text(config::keys::ExitPosition, 0), "True");
    EXPECT_TRUE(file.has(config::keys::WindowLeft));
    EXPECT_EQ(file.text(config::keys::WindowLeft), "0");
    EXPECT_EQ(file.text(config::keys::WindowTop), "0");
}

namespace {

// An X server of the test's own, so that a window manager on it cannot disturb other tests.
class PrivateXServer {
public:
    explicit PrivateXServer(const QString& screenSize = "1024x768") {
        // A display number nobody uses; a server that cannot take it ends at once, so try on.
        for (int n = 150 + int(QCoreApplication::applicationPid() % 50); n < 260; ++n) {
            if (QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(n)) ||
                QFileInfo::exists(QString("/tmp/.X%1-lock").arg(n)))
                continue;
            display_ = QString(":%1").arg(n);
            // -noreset: by default the server resets when its last client leaves, and a client
            // connecting during that moment (the window manager after our xprop) is turned away.
            xvfb_.start("Xvfb", {display_, "-screen", "0", screenSize + "x24", "-nolisten", "tcp",
                                 "-noreset"});
            // Another test may have taken the number a moment earlier: the server that answers
            // must be ours, so ours must still run once one answers.
            if (xvfb_.waitForStarted() &&
                QTest::qWaitFor(
                    [&] { return rootProperty("_NET_WM_NAME").contains("_NET_WM_NAME"); }, 5000) &&
                !xvfb_.waitForFinished(300))
                return;
            xvfb_.kill();
            xvfb_.waitForFinished();
        }
        display_.clear();
    }
    bool running() const { return !display_.isEmpty(); }
    ~PrivateXServer() {
        for (QProcess* p : {&wm_, &xvfb_})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished();
            }
    }
    QProcessEnvironment env() const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("DISPLAY", display_);
        return e;
    }
    // Empty when the window manager runs; otherwise what it said.
    QString startWindowManager() {
        wm_.setProcessEnvironment(env());
        wm_.setProcessChannelMode(QProcess::MergedChannels);
        QString said;
        // A busy machine can turn away its first connection: a manager that ended is started again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            wm_.start("openbox", {"--sm-disable"});
            const bool up =
                wm_.waitForStarted() &&
                QTest::qWaitFor(
                    [&] {
                        return wm_.state() == QProcess::NotRunning ||
                               rootProperty("_NET_SUPPORTING_WM_CHECK").contains("window id");
                    },
                    20000) &&
                wm_.state() != QProcess::NotRunning;
            if (up)
                return {};
            said += QString::fromLocal8Bit(wm_.readAll());
            wm_.kill();
            wm_.waitForFinished();
        }
        return "openbox did not come up: " + said;
    }
    QString rootProperty(const QString& name) const { return xprop({"-root", name}); }
    // The id of the managed window whose name contains title; empty when there is none.
    QString managedWindow(const QString& title) const {
        for (const QString& id : rootProperty("_NET_CLIENT_LIST").section('#', 1).split(','))
            if (xprop({"-id", id.trimmed(), "WM_NAME"}).contains(title))
                return id.trimmed();
        return {};
    }
    // The managed windows from the bottom of the stack to its top.
    QStringList stackingOrder() const {
        QStringList ids;
        for (const QString& id :
             rootProperty("_NET_CLIENT_LIST_STACKING").section('#', 1).split(','))
            ids << id.trimmed();
        return ids;
    }
    // Where a window stands on the screen as the server has it.
    QRect geometryOf(const QString& id) const {
        QProcess p;
        p.setProcessEnvironment(env());
        p.start("xwininfo", {"-id", id});
        p.waitForFinished(5000);
        const QString info = QString::fromUtf8(p.readAllStandardOutput());
        auto field = [&](const char* name) {
            const qsizetype at = info.indexOf(name);
            return at < 0 ? -1
                          : info.mid(at + qsizetype(strlen(name)))
                                .section('\n', 0, 0)
                                .trimmed()
                                .toInt();
        };
        return QRect(field("Absolute upper-left X:"), field("Absolute upper-left Y:"),
                     field("Width:"), field("Height:"));
    }
    QString xprop(const QStringList& args) const {
        QProcess p;
        p.setProcessEnvironment(env());
        p.start("xprop", args);
        p.waitForFinished(5000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private:
    QString display_;
    QProcess xvfb_, wm_;
};

// Starts the display on the server with the drives folder, its output kept for the test.
void startDisplay(QProcess& display, const PrivateXServer& x, const testenv::Drives& drives) {
    QProcessEnvironment env = x.env();
    env.insert("KOVCALL_DRIVES", drives.root());
    env.insert("QT_QPA_PLATFORM", "xcb");
    display.setProcessEnvironment(env);
    display.start(testenv::binDir() + "/kovcall");
}

} // namespace

TEST(DisplayWithWindowManager, StaysAboveTheTvProgram) {
    if (QStandardPaths::findExecutable("openbox").isEmpty())
        GTEST_SKIP() << "openbox is not installed";
    PrivateXServer x;
    ASSERT_TRUE(x.running());
    const QString wmError = x.startWindowManager();
    ASSERT_TRUE(wmError.isEmpty()) << wmError.toStdString();
    testenv::Drives drives;
    drives.write(
        "c/dudaruvar/KovCall.ini",
        platform::toCp949(u("[실행할프로그램설정]\r\n프로그램=xmessage -title tvprog -geometry "
                            "1024x768+0+0 television\r\n")));
    QProcess display;
    startDisplay(display, x, drives);
    ASSERT_TRUE(display.waitForStarted());

    // Once the TV program has come up (after the start-up window), the display is still on top.
    auto stacking = [&] { return x.rootProperty("_NET_CLIENT_LIST_STACKING"); };
    auto windowOf = [&](const QString& title) {
        for (const QString& id : x.rootProperty("_NET_CLIENT_LIST").section('#', 1).split(',')) {
            if (x.xprop({"-id", id.trimmed(), "WM_NAME"}).contains(title))
                return id.trimmed();
        }
        return QString();
    };
    QString tv, main;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(tv = windowOf("tvprog")).isEmpty(); }, 15000))
        << x.rootProperty("_NET_CLIENT_LIST").toStdString()
        << display.readAllStandardError().toStdString();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !(main = windowOf(u("Kov 대기자시스템"))).isEmpty(); }, 5000));
    auto above = [&] {
        QStringList ids;
        for (const QString& id : stacking().section('#', 1).split(','))
            ids << id.trimmed();
        return x.xprop({"-id", main, "_NET_WM_STATE"}).contains("_NET_WM_STATE_ABOVE") &&
               ids.indexOf(main) > ids.indexOf(tv);
    };
    EXPECT_TRUE(QTest::qWaitFor(above, 10000)) << stacking().toStdString();
    // And it stays there once the window manager has settled.
    QTest::qWait(1000);
    EXPECT_TRUE(above()) << stacking().toStdString();
    display.kill();
    display.waitForFinished();
}

// A display fitted to a television larger than its design covers the whole screen, edges and
// all, above the TV program in its opening, with a window manager placing the windows.
TEST(DisplayWithWindowManager, AFittedDisplayCoversTheScreenAboveTheTvProgram) {
    if (QStandardPaths::findExecutable("openbox").isEmpty())
        GTEST_SKIP() << "openbox is not installed";
    PrivateXServer x("1920x1080");
    ASSERT_TRUE(x.running());
    const QString wmError = x.startWindowManager();
    ASSERT_TRUE(wmError.isEmpty()) << wmError.toStdString();
    testenv::Drives drives;
    // The opening of two rooms on template 1, scaled by 1080 / 768 and centred.
    drives.write("c/dudaruvar/KovCall.ini",
                 platform::toCp949(u("[화면크기설정]\r\n화면맞춤=1\r\n[실행할프로그램설정]\r\n"
                                     "프로그램=xmessage -title tvprog -geometry 1125x844+396+35 "
                                     "television\r\n")));
    QProcess display;
    startDisplay(display, x, drives);
    ASSERT_TRUE(display.waitForStarted());

    QString tv, main;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(tv = x.managedWindow("tvprog")).isEmpty(); }, 15000))
        << display.readAllStandardError().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !(main = x.managedWindow(u("Kov 대기자시스템"))).isEmpty(); }, 5000));
    auto coversAbove = [&] {
        const QStringList order = x.stackingOrder();
        return x.geometryOf(main) == QRect(0, 0, 1920, 1080) &&
               order.indexOf(main) > order.indexOf(tv);
    };
    EXPECT_TRUE(QTest::qWaitFor(coversAbove, 10000)) << x.stackingOrder().join(' ').toStdString();
    QTest::qWait(1000);
    EXPECT_EQ(x.geometryOf(main), QRect(0, 0, 1920, 1080));
    const QStringList order = x.stackingOrder();
    EXPECT_GT(order.indexOf(main), order.indexOf(tv)) << order.join(' ').toStdString();
    display.kill();
    display.waitForFinished();
}

namespace {

// The screen-saver lines of `xset q` on the given server: "timeout:  600    cycle:  600".
QString screenSaverTimeout(const PrivateXServer& x) {
    QProcess p;
    p.setProcessEnvironment(x.env());
    p.start("xset", {"q"});
    p.waitForFinished(5000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.contains("timeout:"))
            return line.simplified();
    return {};
}

// The X id of a window of the display's process, by title, on the given server.
QString windowOn(const PrivateXServer& x, qint64 pid, const QString& title) {
    QProcess p;
    p.setProcessEnvironment(x.env());
    p.start("xdotool",
            {"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name", title});
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().section('\n', 0, 0);
}

QString mainWindowOn(const PrivateXServer& x, qint64 pid) {
    return windowOn(x, pid, u("^Kov 대기자시스템 \\(Version"));
}

// The display as the session starts it, on the given server, drives and state folders.
class SessionDisplay : public QProcess {
public:
    SessionDisplay(const PrivateXServer& x, const testenv::Drives& drives) {
        QProcessEnvironment env = x.env();
        env.insert("KOVCALL_DRIVES", drives.root());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_STATE_HOME", state_.path());
        setProcessEnvironment(env);
        setProcessChannelMode(QProcess::ForwardedChannels);
        setProgram(testenv::binDir() + "/kovcall");
    }
    ~SessionDisplay() override {
        kill();
        waitForFinished();
    }

private:
    QTemporaryDir state_;
};

} // namespace

// A new site: no settings, pictures or voices. The screen comes up with drawn pictures while the
// voice folder is still being spoken, the folder appears whole, and the screen saver is held off
// while the display runs and given back after ESC or SIGTERM.
TEST(DisplayFirstStart, PicturesAtOnceVoicesInTheBackgroundAndNoBlanking) {
    if (QStandardPaths::findExecutable("xset").isEmpty())
        GTEST_SKIP() << "xset is not installed";
    PrivateXServer x; // the screen saver is the server's: no other test may see it change
    ASSERT_TRUE(x.running());
    // A session has other clients; without one the server resets itself when the display goes.
    QProcess bystander;
    bystander.setProcessEnvironment(x.env());
    bystander.start("xmessage", {"-geometry", "60x20+0+0", "session"});
    ASSERT_TRUE(bystander.waitForStarted());
    const QString before = screenSaverTimeout(x);
    ASSERT_TRUE(before.startsWith("timeout: 600")) << before.toStdString();

    testenv::Drives drives;
    SessionDisplay display(x, drives);
    display.start();
    ASSERT_TRUE(display.waitForStarted());

    // The start-up window shows while the voices are still being spoken: the screen does not
    // wait for them. (The main window follows three seconds later; a fast machine may have
    // finished the voices by then.)
    const QString voice = drives.path("c/DudAruvAR/voice");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !windowOn(x, display.processId(), "^KovSQL Call").isEmpty(); }, 20000));
    EXPECT_FALSE(QFileInfo::exists(voice)) << "the screen waited for the voices";
    // The build runs below the display's priority: on a busy machine it may start after the
    // window shows.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return QFileInfo::exists(drives.path("c/DudAruvAR/.voice-building")) ||
                   QFileInfo::exists(voice);
        },
        60000));
    QString id;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !(id = mainWindowOn(x, display.processId())).isEmpty(); }, 20000));
    const QDir pictures(drives.path("c/DudAruvAR/background"));
    EXPECT_TRUE(pictures.exists("bg1_1_bar.gif"));
    EXPECT_TRUE(pictures.exists("Call_b.gif"));
    EXPECT_TRUE(pictures.exists("MsgBg2.gif"));
    EXPECT_EQ(screenSaverTimeout(x), "timeout: 0 cycle: 600");

    // The folder takes its name once complete: every recording is there when it does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(voice); }, 360000));
    EXPECT_TRUE(QFileInfo::exists(voice + "/528.wav"));  // 님
    EXPECT_TRUE(QFileInfo::exists(voice + "/2366.wav")); // 홍
    EXPECT_FALSE(QFileInfo::exists(drives.path("c/DudAruvAR/.voice-building")));

    // ESC gives the settings back.
    testenv::pressKey(id, "Escape", x.env());
    ASSERT_TRUE(display.waitForFinished(10000)) << "ESC did not end the display";
    EXPECT_EQ(screenSaverTimeout(x), before);

    // Stopped as systemd stops it (SIGTERM), it gives the settings back too.
    display.start();
    ASSERT_TRUE(display.waitForStarted());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !mainWindowOn(x, display.processId()).isEmpty(); }, 20000));
    EXPECT_EQ(screenSaverTimeout(x), "timeout: 0 cycle: 600");
    display.terminate();
    ASSERT_TRUE(display.waitForFinished(10000));
    EXPECT_EQ(display.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(screenSaverTimeout(x), before);
    bystander.kill();
    bystander.waitForFinished();
}

TEST(DisplayFirstStart, ANewSiteIsFittedToALargerTelevisionAndAnOldSiteKeepsItsFile) {
    PrivateXServer x("1920x1080");
    ASSERT_TRUE(x.running());
    // The display's main window on a site, and the site's settings file once it shows (the
    // display makes its folder as "C:\\DudAruvAR" when there is none).
    auto firstStart = [&](const testenv::Drives& drives, QRect* main, QString* settings) {
        QProcess display;
        startDisplay(display, x, drives);
        ASSERT_TRUE(display.waitForStarted());
        QString id;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !(id = mainWindowOn(x, display.processId())).isEmpty(); }, 20000));
        *main = x.geometryOf(id);
        *settings = platform::fromCp949(drives.read(QDir(drives.path("c/DudAruvAR")).exists()
                                                        ? "c/DudAruvAR/KovCall.ini"
                                                        : "c/dudaruvar/KovCall.ini"));
        display.kill();
        display.waitForFinished();
    };
    QRect main;
    QString settings;
    {
        testenv::Drives drives; // no settings file: a new site
        ASSERT_NO_FATAL_FAILURE(firstStart(drives, &main, &settings));
        EXPECT_TRUE(settings.contains(u("[화면크기설정]\r\n화면맞춤=1\r\n")))
            << settings.toStdString();
        EXPECT_TRUE(settings.contains(u("[대기정보설정]\r\n표시=1\r\n")));
        EXPECT_EQ(main, QRect(0, 0, 1920, 1080)) << "fitted to the screen";
    }
    {
        // A site whose file does not have the section: it stays as the site wrote it.
        testenv::Drives drives;
        drives.write("c/dudaruvar/KovCall.ini",
                     platform::toCp949(u("[진료실설정]\r\n진료실1=1\r\n")));
        ASSERT_NO_FATAL_FAILURE(firstStart(drives, &main, &settings));
        EXPECT_FALSE(settings.contains(u("화면맞춤")));
        EXPECT_FALSE(settings.contains(u("대기정보설정")));
        EXPECT_EQ(main.size(), QSize(1024, 768));
    }
}

TEST(DisplayFirstStart, ASitesOwnVoicesAndPicturesAreLeftAlone) {
    PrivateXServer x;
    ASSERT_TRUE(x.running());
    testenv::Drives drives;
    drives.write("c/DudAruvAR/Background/BG1_1_BAR.GIF", "site picture");
    drives.write("c/DudAruvAR/kovcall.dll", "site library");
    SessionDisplay display(x, drives);
    display.start();
    ASSERT_TRUE(display.waitForStarted());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !mainWindowOn(x, display.processId()).isEmpty(); }, 20000));
    EXPECT_EQ(drives.read("c/DudAruvAR/Background/BG1_1_BAR.GIF"), "site picture");
    EXPECT_EQ(QDir(drives.path("c/DudAruvAR/Background")).entryList(QDir::Files).size(), 1)
        << "a folder with pictures gets no others";
    EXPECT_EQ(drives.read("c/DudAruvAR/kovcall.dll"), "site library");
    EXPECT_FALSE(QFileInfo::exists(drives.path("c/DudAruvAR/voice")));
    EXPECT_FALSE(QFileInfo::exists(drives.path("c/DudAruvAR/.voice-building")));
}

// Stopped by the session (SIGTERM), the display ends as ESC ends it: its TV program goes with
// it, where no service manager would stop it (the display started from the autostart entry).
TEST(DisplayStop, TheSessionsStopEndsTheTvProgramToo) {
    PrivateXServer x;
    ASSERT_TRUE(x.running());
    testenv::Drives drives;
    drives.write("c/dudaruvar/KovCall.ini",
                 platform::toCp949(u("[실행할프로그램설정]\r\n프로그램=sleep 619\r\n")));
    SessionDisplay display(x, drives);
    display.start();
    ASSERT_TRUE(display.waitForStarted());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !mainWindowOn(x, display.processId()).isEmpty(); }, 20000));
    qint64 tv = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return (tv = run("pgrep", {"-n", "-f", "bin/sleep 619$"}).toLongLong()) > 0;
        },
        10000));

    display.terminate();
    ASSERT_TRUE(display.waitForFinished(10000));
    EXPECT_EQ(display.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(display.exitCode(), 0);
    EXPECT_FALSE(testenv::processRunning(tv)) << "the TV program outlived the display";
    if (testenv::processRunning(tv))
        ::kill(pid_t(tv), SIGKILL);
}

TEST(DisplayStart, ALockThatCannotBeTakenIsReportedWithAnErrorStatus) {
    testenv::Drives drives;
    // The program folder's place is taken by a file: the lock cannot be made.
    drives.write("c/dudaruvar", "not a folder");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "offscreen"); // it ends before it would show a window
    const testenv::ToolRun run = testenv::runTool("kovcall", {});
    qputenv("QT_QPA_PLATFORM", platform);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("cannot take the lock")) << run.output.toStdString();
    EXPECT_EQ(drives.read("c/dudaruvar"), "not a folder");
}
