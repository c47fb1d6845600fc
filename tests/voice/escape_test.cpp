// The display as a user starts it, with a sound server that takes the connection and never
// answers: ESC still ends it.
#include "config/kovcall.h"
#include "platform/codepage.h"
#include "platform/sound.h"
#include "tests/support/test_env.h"
#include "tests/voice/sound_lab.h"
#include "voice/builder/voice_builder.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(DisplayWithSilentSoundServer, EscapeEndsIt) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X server (scripts/test starts Xvfb)";
    testenv::Drives drives;
    // The start sound makes the display's sound thread connect to the server at once.
    drives.write("c/dudaruvar/sound/start.wav", voices::waveImage(voices::tone(440, 2000, 22050)));
    // A site with its voices: a first-start voice build would open a sound connection of its own.
    QDir().mkpath(drives.path("c/dudaruvar/voice"));
    drives.write("c/dudaruvar/KovCall.ini",
                 platform::toCp949(QString::fromUtf8("[소리파일설정]\n"
                                                     "시작=C:\\DudAruvAR\\sound\\start.wav\n")));
    soundlab::SilentServer silent;

    QProcess display;
    display.setProgram(testenv::binDir() + "/kovcall");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KOVCALL_DRIVES", drives.root());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("PULSE_SERVER", "unix:" + silent.path());
    display.setProcessEnvironment(env);
    display.start();
    ASSERT_TRUE(display.waitForStarted());

    // The start-up window, on which ESC ends the display.
    QString id;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            id = run("xdotool", {"search", "--all", "--onlyvisible", "--pid",
                                 QString::number(display.processId()), "--name", "^KovSQL Call"})
                     .section('\n', 0, 0);
            return !id.isEmpty();
        },
        20000));
    // The sound thread is waiting for the server's answer.
    ASSERT_EQ(silent.openConnections(), 1)
        << "the display did not connect, or gave up before the window came up";

    run("xdotool", {"windowfocus", "--sync", id});
    testenv::pressKey(id, "Escape");
    // The deadline only ends a hang: how soon ESC ends the display is measured by
    // bench/escape_silent_server.sh.
    const bool ended = display.waitForFinished(platform::Sound::ServerTimeLimitMs + 30000);
    if (!ended) {
        display.kill();
        display.waitForFinished();
    }
    ASSERT_TRUE(ended) << "ESC did not end the display";
    EXPECT_EQ(display.exitCode(), 0);
}
