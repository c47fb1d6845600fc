// The status file's writer: changes close together go into one write, the file is private, and
// a file that cannot be written is told once while the display goes on.
#include "app/status.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QJsonObject readJson(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object()
                                       : QJsonObject();
}

} // namespace

TEST(StatusWriter, ChangesWithinASecondGoIntoOneWriteOfAPrivateFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("state/kovcall/status.json");
    app::Status status;
    app::StatusWriter writer(status, path);
    // The start is written at once, folders included.
    EXPECT_EQ(writer.writes(), 1);
    EXPECT_EQ(readJson(path).value("pid").toInteger(), QCoreApplication::applicationPid());
    EXPECT_EQ(testenv::fileMode(path), 0600);
    EXPECT_EQ(testenv::fileMode(dir.filePath("state/kovcall")), 0700);

    const QDateTime at = QDateTime::currentDateTime();
    for (int i = 0; i < 50; ++i)
        status.setLastMessage(at, QString("<1^Ins1^%1>").arg(i));
    EXPECT_EQ(writer.writes(), 1) << "written before a second had passed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return writer.writes() == 2; }, 3000));
    EXPECT_EQ(readJson(path).value("lastMessage").toObject().value("text").toString(),
              "<1^Ins1^49>");

    EXPECT_EQ(QDir(dir.filePath("state/kovcall")).entryList(QDir::Files | QDir::Hidden),
              QStringList({"status.json"}))
        << "a replacement left a file behind";

    // The same state again is no change.
    status.setLastMessage(at, "<1^Ins1^49>");
    QTest::qWait(1500);
    EXPECT_EQ(writer.writes(), 2);
}

TEST(StatusWriter, AFileThatCannotBeWrittenIsToldOnce) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("kovcall"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder belongs
    blocker.close();
    testenv::StderrCapture err;
    app::Status status;
    app::StatusWriter writer(status, dir.filePath("kovcall/status.json"));
    status.setLastCall(QDateTime::currentDateTime(), "A", "1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return err.text().contains("cannot be written"); }, 3000));
    status.setLastCall(QDateTime::currentDateTime(), "B", "1");
    QTest::qWait(1500);
    EXPECT_FALSE(writer.lastError().isEmpty());
    EXPECT_EQ(writer.writes(), 0);
    EXPECT_EQ(err.text().count("cannot be written"), 1) << err.text().toStdString();
}

// A display whose process is there but whose screen has stopped (hung, or stopped by a
// debugger) is told apart from a quiet one by its sign of life.
TEST(StatusReport, ADisplayWithoutASignOfLifeForMinutesIsNotAnswering) {
    struct Case {
        const char* what;
        qint64 aliveSecondsAgo;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {"a sign of life a minute ago", 60, 0, "running, healthy"},
        {"none for ten minutes", 600, 1, "running, unhealthy: not answering since"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testenv::Drives drives; // its own state folder
        // This test's own process stands in for the display: it runs, as the file says.
        app::Status status;
        app::StatusWriter writer(status, app::statusFilePath());
        status.setAlive(QDateTime::currentDateTime().addSecs(-c.aliveSecondsAgo));
        writer.flush();
        const testenv::ToolRun run = testenv::runTool("kovcall", {"--status"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(c.says)) << run.output.toStdString();
    }
}

// Messages dropped in a burst are told with their counts, and whether the lists were read again
// since; they leave a display healthy, as the read after the burst repairs the lists.
TEST(StatusReport, DropsAreToldWithTheirRepair) {
    const QDateTime dropped = QDateTime::currentDateTime().addSecs(-30);
    struct Case {
        const char* what;
        bool drops;
        qint64 repairedSecondsAfter; // < 0: not repaired
        const char* says;
    };
    const Case cases[] = {
        {"no drops", false, -1, nullptr},
        {"a repair to come", true, -1,
         "7 messages in bursts (2 by the kernel, 5 by the full "
         "queue), the last "},
        {"repaired", true, 2, "; lists read again "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testenv::Drives drives;
        app::Status status;
        app::StatusWriter writer(status, app::statusFilePath());
        status.setAlive(QDateTime::currentDateTime());
        if (c.drops)
            status.setDropped(2, 5, dropped);
        if (c.repairedSecondsAfter >= 0)
            status.setRepaired(dropped.addSecs(c.repairedSecondsAfter));
        writer.flush();
        const testenv::ToolRun run = testenv::runTool("kovcall", {"--status"});
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_EQ(run.output.contains("Dropped:"), c.drops) << run.output.toStdString();
        if (c.says) {
            EXPECT_TRUE(run.output.contains(c.says)) << run.output.toStdString();
        }
        EXPECT_EQ(run.output.contains("lists to be read again"),
                  c.drops && c.repairedSecondsAfter < 0)
            << run.output.toStdString();
    }
}

// Each room's number waiting and estimate, for an installer and for scripts: the pace and the
// estimate are null while a room has none; a reservation panel has neither.
TEST(StatusReport, TellsEachRoomsWaitingAndEstimate) {
    testenv::Drives drives;
    app::Status status;
    app::StatusWriter writer(status, app::statusFilePath());
    app::Status::Panel room1, room2, reservations;
    room1.panel = 1;
    room1.caption = QString::fromUtf8("1진료실");
    room1.rows = 5;
    room1.waiting = 5;
    room1.paceMinutes = 4.5333;
    room1.estimateMinutes = 25;
    room2.panel = 2;
    room2.caption = QString::fromUtf8("2진료실");
    room2.waiting = 1;
    reservations.panel = 6;
    reservations.caption = QString::fromUtf8("예약환자");
    status.setPanels({room1, room2, reservations});
    status.setAlive(QDateTime::currentDateTime());
    writer.flush();

    const testenv::ToolRun run = testenv::runTool("kovcall", {"--status"});
    EXPECT_TRUE(run.output.contains(
        "Waiting 1:     5 patients, a call every 4.5 min, about 25 min for the last\n"))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("Waiting 2:     1 patient, no estimate\n"))
        << run.output.toStdString();
    EXPECT_FALSE(run.output.contains("Waiting 6:")) << run.output.toStdString();

    const QJsonArray panels = readJson(app::statusFilePath()).value("panels").toArray();
    ASSERT_EQ(panels.size(), 3);
    const QJsonObject one = panels[0].toObject(), two = panels[1].toObject(),
                      six = panels[2].toObject();
    EXPECT_EQ(one.value("waiting").toInt(), 5);
    EXPECT_EQ(one.value("paceMinutes").toDouble(), 4.5);
    EXPECT_EQ(one.value("estimateMinutes").toInt(), 25);
    EXPECT_EQ(two.value("waiting").toInt(), 1);
    EXPECT_TRUE(two.value("paceMinutes").isNull());
    EXPECT_TRUE(two.value("estimateMinutes").isNull());
    EXPECT_FALSE(six.contains("waiting") || six.contains("paceMinutes") ||
                 six.contains("estimateMinutes"));
}
