// `kovcall --status` as an installer runs it, against the real display under X receiving real
// UDP: what it prints and its exit status with no display, a healthy one, after a message and
// a call, after a failed read, after a crash and after the end; and the status file the display
// replaces, never seen in part.
#include "platform/codepage.h"
#include "tests/jet/clinic_fixture.h"
#include "tests/net/display_support.h"
#include "tests/net/net_support.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/stat.h>

using nettest::waitUntil;

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// A clinic with room 2: its setup database, the reservations and, unless left out, today's day
// list with one patient; the message log folder, by which the display is seen bound.
class DisplayStatus : public testing::Test {
protected:
    testenv::Drives drives;
    std::unique_ptr<nettest::DisplayProcess> display;

    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X display";
        if (!nettest::enterPrivateNetwork())
            GTEST_SKIP() << "needs a network namespace of its own (root) for port 9030";
        QDir().mkpath(drives.path("c/dudaruvar/logfiles"));
        drives.write("c/dudaruvar/KovCall.ini",
                     platform::toCp949(u("[진료실설정]\r\n진료실2=1\r\n")));
        testclinic::writeSetupAndReservations(drives.path("c/Kov"));
    }

    void writeDayList() {
        jet::MdbWriter w;
        const QByteArray day = QDate::currentDate().toString("yyyyMMdd").toLatin1();
        testclinic::addListTable(w,
                                 {{day.constData(), "A1", "김민수", "1", "1", 2, "08:00:00", 1}});
        w.save(drives.path("c/Kov/List" + QDate::currentDate().toString("yyyy") + ".mdb"));
    }

    void startDisplay() {
        display = std::make_unique<nettest::DisplayProcess>();
        ASSERT_TRUE(display->start(drives.path(
            "c/dudaruvar/logfiles/" + QDate::currentDate().toString("yyyyMMdd") + ".txt")));
    }

    QString statusPath() const { return drives.stateHome() + "/kovcall/status.json"; }
    QJsonObject statusJson() const {
        QFile f(statusPath());
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object()
                                           : QJsonObject();
    }

    // `kovcall --status` until its output holds every text given (or 15 s have passed).
    testenv::ToolRun statusShowing(const QStringList& texts) {
        testenv::ToolRun run;
        waitUntil(
            [&] {
                run = testenv::runTool("kovcall", {"--status"});
                return std::all_of(texts.begin(), texts.end(),
                                   [&](const QString& t) { return run.output.contains(t); });
            },
            15000);
        return run;
    }
};

// The value shown on one line of the human form, after its label.
QString shown(const testenv::ToolRun& run, const QString& label) {
    for (const QString& line : run.output.split('\n'))
        if (line.startsWith(label))
            return line.mid(label.size()).trimmed();
    return {};
}

} // namespace

TEST_F(DisplayStatus, FollowsAHealthyDisplayThroughAMessageACallAndItsEnd) {
    writeDayList();
    // No display has run for this user yet.
    testenv::ToolRun run = testenv::runTool("kovcall", {"--status"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("not running")) << run.output.toStdString();

    // What a display that crashed in the middle of a replacement left beside the file.
    const QString leftover = statusPath() + ".Ab12Cd";
    QDir().mkpath(QFileInfo(leftover).path());
    QFile(leftover).open(QIODevice::WriteOnly);

    startDisplay();
    run = statusShowing({", ok"});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(shown(run, "Display:"), "running, healthy");
    EXPECT_FALSE(QFileInfo::exists(leftover)) << "a crashed write's file was left";
    EXPECT_EQ(shown(run, "Rooms:"), "2 (template 1)");
    EXPECT_TRUE(shown(run, "Panel 2:").endsWith(", 1 row")) << run.output.toStdString();
    EXPECT_TRUE(shown(run, "Started:").endsWith(QString("(process %1)").arg(display->pid())));
    EXPECT_EQ(shown(run, "Screen error:"), "none");

    // A patient arrives at room 2 through kovcall-send, then is called.
    const QString arrival = u("<1^Ins1^B2^홍길동^1^2^090000^1>");
    ASSERT_EQ(testenv::runTool("kovcall-send", {arrival}).exitCode, 0);
    run = statusShowing({arrival, ", 2 rows"});
    EXPECT_TRUE(shown(run, "Last message:").endsWith("  " + arrival)) << run.output.toStdString();
    EXPECT_TRUE(shown(run, "Panel 2:").endsWith(", 2 rows")) << run.output.toStdString();
    // Two waiting and no call yet: no estimate.
    EXPECT_EQ(shown(run, "Waiting 2:"), "2 patients, no estimate") << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0);

    ASSERT_EQ(testenv::runTool("kovcall-send", {u("<1^Call^B2^홍길동^1^0-2^090000^1|>")}).exitCode,
              0);
    run = statusShowing({u("홍길동, room 2")});
    EXPECT_TRUE(shown(run, "Last call:").endsWith(u("  홍길동, room 2")))
        << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0);

    // --json prints the file as it is; the file and its folder are the user's alone.
    const testenv::ToolRun json = testenv::runTool("kovcall", {"--status", "--json"});
    EXPECT_EQ(json.exitCode, 0);
    const QJsonObject s = QJsonDocument::fromJson(json.output.toUtf8()).object();
    EXPECT_EQ(s.value("lastCall").toObject().value("name").toString(), u("홍길동"));
    EXPECT_EQ(s.value("lastRead").toObject().value("outcome").toString(), "ok");
    const QJsonObject room = s.value("panels").toArray().first().toObject();
    EXPECT_EQ(room.value("waiting").toInt(), 1);
    EXPECT_TRUE(room.value("paceMinutes").isNull());
    EXPECT_TRUE(room.value("estimateMinutes").isNull());
    EXPECT_EQ(s.value("pid").toInteger(), display->pid());
    EXPECT_EQ(testenv::fileMode(statusPath()), 0600);
    EXPECT_EQ(testenv::fileMode(QFileInfo(statusPath()).path()), 0700);

    // Stopped as the session stops it, the display says it ended.
    display.reset();
    run = testenv::runTool("kovcall", {"--status"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(shown(run, "Display:").startsWith("not running (ended "))
        << run.output.toStdString();
}

TEST_F(DisplayStatus, AFailedReadIsUnhealthyAndACrashedDisplayIsNotRunning) {
    // No day list for this year: the read fails and says so on the screen.
    startDisplay();
    testenv::ToolRun run = statusShowing({", failed: "});
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_EQ(shown(run, "Display:"),
              "running, unhealthy: the last waiting-list read failed; an error is on the screen");
    EXPECT_TRUE(shown(run, "Last read:").contains(u("failed: 오류번호 : 3024 / ")))
        << run.output.toStdString();
    EXPECT_TRUE(shown(run, "Screen error:").startsWith(u("오류번호 : 3024 / ")));

    // A display that crashed leaves its file behind, naming a process that is gone.
    const qint64 pid = display->pid();
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return !display->running(); }, 5000));
    run = testenv::runTool("kovcall", {"--status"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(shown(run, "Display:"), QString("not running (process %1 is gone)").arg(pid));
    EXPECT_EQ(testenv::runTool("kovcall", {"--status", "--json"}).exitCode, 1);
}

TEST_F(DisplayStatus, TheFileIsReplacedWholeAtMostOnceASecond) {
    writeDayList();
    startDisplay();
    // The pump is held for a while after the start: the flood begins once it takes messages.
    const QString first = u("<1^Ins1^F0^환자^1^2^090000^1>");
    ASSERT_TRUE(waitUntil(
        [&] {
            nettest::sendDatagrams(9030, {platform::toCp949(first)});
            return statusJson().value("lastMessage").toObject().value("text").toString() == first;
        },
        15000));

    // Messages every few milliseconds for six seconds, each changing the last message, while
    // the file is read as fast as it can be: every read is a whole file.
    QElapsedTimer clock;
    clock.start();
    int reads = 0, broken = 0, sent = 1;
    QList<QDateTime> written;
    // A file replaced whole is a new file each time. The last version stays open, so a new
    // one cannot be given its number.
    std::unique_ptr<QFile> previous;
    int inPlace = 0;
    while (clock.elapsed() < 6000) {
        if (clock.elapsed() / 5 > sent)
            nettest::sendDatagrams(
                9030, {platform::toCp949(u("<1^Ins1^F%1^환자^1^2^090000^1>").arg(sent++))});
        auto file = std::make_unique<QFile>(statusPath());
        QFile& f = *file;
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QJsonParseError error;
        const QJsonObject s = QJsonDocument::fromJson(f.readAll(), &error).object();
        ++reads;
        if (error.error != QJsonParseError::NoError || !s.contains("lastRead")) {
            ++broken;
            continue;
        }
        const QDateTime at =
            QDateTime::fromString(s.value("written").toString(), Qt::ISODateWithMs);
        if (written.isEmpty() || written.back() != at) {
            written << at;
            struct stat now, before;
            inPlace += previous && ::fstat(f.handle(), &now) == 0 &&
                       ::fstat(previous->handle(), &before) == 0 && now.st_ino == before.st_ino;
            previous = std::move(file);
        }
    }
    EXPECT_EQ(broken, 0) << "of " << reads << " reads";
    EXPECT_GE(written.size(), 4) << "the file was not replaced while messages came";
    EXPECT_EQ(inPlace, 0) << "the file was rewritten in place";
    for (qsizetype i = 1; i < written.size(); ++i)
        EXPECT_GE(written[i - 1].msecsTo(written[i]), 990) << "two writes within a second";
    EXPECT_TRUE(display->running());
}
