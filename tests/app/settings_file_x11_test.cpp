// A settings file the display cannot write, as a site may have one: read-only for the user the
// display runs as, or a folder in its place. The display runs on the settings it would have
// written, says so, and a call sent over UDP shows in its popup.
#include "platform/codepage.h"
#include "tests/net/display_support.h"
#include "tests/net/net_support.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using nettest::waitUntil;

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// An ordinary user of this machine for the display to run as; made when it is missing.
const char* const DisplayUser = "kovcall-display";

bool ensureUser(uid_t* uid, gid_t* gid) {
    if (!getpwnam(DisplayUser))
        nettest::runProgram("useradd", {"--system", "--no-create-home", "--shell",
                                        "/usr/sbin/nologin", DisplayUser});
    const passwd* pw = getpwnam(DisplayUser);
    if (!pw)
        return false;
    *uid = pw->pw_uid;
    *gid = pw->pw_gid;
    return true;
}

// Hands a folder and everything below it to the user.
void giveTo(const QString& folder, uid_t uid, gid_t gid) {
    nettest::runProgram("chown", {"-R", QString("%1:%2").arg(uid).arg(gid), folder});
}

// The visible windows of a process, with their size.
QList<QSize> windowSizes(qint64 pid) {
    QList<QSize> sizes;
    const QString ids = nettest::runProgram(
        "xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid), "--name", ".*"});
    for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
        const auto m = QRegularExpression(R"(Geometry: (\d+)x(\d+))")
                           .match(nettest::runProgram("xdotool", {"getwindowgeometry", id}));
        if (m.hasMatch())
            sizes << QSize(m.captured(1).toInt(), m.captured(2).toInt());
    }
    return sizes;
}

void screenshot(const QString& name) {
    const QString folder = qEnvironmentVariable("KOVCALL_SHOTS");
    if (!folder.isEmpty())
        nettest::runProgram("import", {"-window", "root", folder + "/" + name});
}

class UnwritableSettings : public testing::Test {
protected:
    testenv::Drives drives;
    std::unique_ptr<nettest::DisplayProcess> display;

    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X display";
        if (!nettest::enterPrivateNetwork())
            GTEST_SKIP() << "needs a network namespace of its own (root) for port 9030";
        QDir().mkpath(drives.path("c/dudaruvar/logfiles"));
    }
    QString ini() const { return drives.path("c/dudaruvar/KovCall.ini"); }
    QString logPath() const {
        return drives.path("c/dudaruvar/logfiles/" + QDate::currentDate().toString("yyyyMMdd") +
                           ".txt");
    }
    QJsonObject status() const {
        QFile f(drives.stateHome() + "/kovcall/status.json");
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object()
                                           : QJsonObject();
    }

    // The display says once why the file cannot be written, naming it, and shows a call.
    void expectToldAndACallShows(const char* why) {
        QString errors;
        EXPECT_TRUE(waitUntil(
            [&] { return (errors += display->readStandardError()).contains(ini()); }, 10000))
            << "stderr: " << errors.toStdString();
        EXPECT_TRUE(errors.contains(why)) << errors.toStdString();
        EXPECT_EQ(errors.count(ini()), 1) << "said once: " << errors.toStdString();
        // The system's message window (368 design pixels wide, rounded to whole pixels) comes up
        // with the main window.
        const auto messageWindowShown = [&] {
            for (const QSize& s : windowSizes(display->pid()))
                if (std::abs(s.width() - 368) <= 1)
                    return true;
            return false;
        };
        EXPECT_TRUE(waitUntil(messageWindowShown, 5000)) << "no message window";
        screenshot(QString("settings-file-%1.png").arg(QString(why).replace(' ', '-')));
        EXPECT_TRUE(waitUntil(
            [&] { return status().value("settingsError").toString().contains(ini()); }, 5000));
        const testenv::ToolRun run = testenv::runTool("kovcall", {"--status"});
        EXPECT_TRUE(run.output.contains("Settings file:")) << run.output.toStdString();
        EXPECT_EQ(run.exitCode, 1) << "an installer must look at it";

        // Once the message window has closed by itself, a consultation room calls: the popup
        // (500 x 400) shows.
        EXPECT_TRUE(waitUntil([&] { return !messageWindowShown(); }, 30000))
            << "the message window stayed";
        ASSERT_EQ(
            testenv::runTool("kovcall-send", {u("<1^Call^123^홍길동^1^0-2^093015^1|>")}).exitCode,
            0);
        EXPECT_TRUE(
            waitUntil([&] { return windowSizes(display->pid()).contains(QSize(500, 400)); }, 30000))
            << "the call did not show";
        screenshot(QString("settings-file-%1-call.png").arg(QString(why).replace(' ', '-')));
    }
};

} // namespace

TEST_F(UnwritableSettings, AFolderInTheFilesPlace) {
    QDir().mkpath(ini());
    display = std::make_unique<nettest::DisplayProcess>();
    ASSERT_TRUE(display->start(logPath(), true)) << display->readStandardError().toStdString();
    expectToldAndACallShows("it is a folder");
}

TEST_F(UnwritableSettings, ReadOnlyForTheUserTheDisplayRunsAs) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the display as an ordinary user (root writes a "
                        "read-only file)";
    uid_t uid = 0;
    gid_t gid = 0;
    ASSERT_TRUE(ensureUser(&uid, &gid)) << "useradd failed";
    // Two rooms and nothing else: the first-run values (the popup among them) cannot be written.
    drives.write("c/dudaruvar/KovCall.ini",
                 platform::toCp949(u("[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n")));
    const QByteArray before = drives.read("c/dudaruvar/KovCall.ini");
    for (const QString& folder : {drives.root(), drives.stateHome()}) {
        giveTo(folder, uid, gid);
        chmod(QFile::encodeName(folder).constData(), 0755);
    }
    // The file stays root's, readable by everyone, writable by no one else.
    ASSERT_EQ(chown(QFile::encodeName(ini()).constData(), 0, 0), 0);
    ASSERT_EQ(chmod(QFile::encodeName(ini()).constData(), 0444), 0);

    display = std::make_unique<nettest::DisplayProcess>();
    ASSERT_TRUE(display->start(logPath(), true,
                               {"setpriv", "--reuid", QString::number(uid), "--regid",
                                QString::number(gid), "--clear-groups", "--"}))
        << display->readStandardError().toStdString();
    expectToldAndACallShows("it is read-only");
    EXPECT_EQ(drives.read("c/dudaruvar/KovCall.ini"), before);
}
