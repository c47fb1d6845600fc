// The display while the waiting lists are read: a day list that does not answer, a damaged one,
// a slow helper, bursts and a flood of messages. A call shows whatever the databases do and
// whatever came before it, and nothing a message did is lost when the read lands; what a burst
// made the display drop, a read after it repairs.
#include "app/call_presenter.h"
#include "app/list_read_controller.h"
#include "app/main_window.h"
#include "app/message_effects.h"
#include "config/kovcall.h"
#include "jet/reader.h"
#include "platform/codepage.h"
#include "screen/call_popup.h"
#include "screen/room_panels.h"
#include "tests/jet/clinic_fixture.h"
#include "tests/jet/looping_file.h"
#include "tests/net/net_support.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

using nettest::waitUntil;

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

long long residentKb() {
    QFile f("/proc/self/status");
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// A clinic with one room, 2: its setup database, today's day list and an empty reservation
// list; the main window on a message port of its own.
class Reads : public testing::Test {
protected:
    testenv::Drives drives;
    std::unique_ptr<app::MainWindow> frm;
    const QString year = QDate::currentDate().toString("yyyy");
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    QStringList taken; // every message the pump handed on, in order

    void SetUp() override {
        drives.write("c/dudaruvar/KovCall.ini",
                     platform::toCp949(u("[진료실설정]\r\n진료실2=1\r\n"
                                         "[전환시간설정]\r\n화면대기=3\r\n")));
        testclinic::writeSetupAndReservations(drives.path("c/Kov"));
    }
    void TearDown() override {
        frm.reset();
        KovCall::IniPath.clear();
    }

    QString listFile() const { return drives.path("c/Kov/List" + year + ".mdb"); }
    QString listName() const { return "(C:\\Kov\\List" + year + ".mdb)"; }

    // Today's patients of room 2, as code and reception time "hh:mm:ss".
    void dayList(const std::vector<std::pair<const char*, const char*>>& patients) {
        jet::MdbWriter w;
        std::vector<testclinic::ListRow> rows;
        const QByteArray day = today.toLatin1();
        for (const auto& [code, time] : patients)
            rows.push_back({day.constData(), code, "환자", "1", "1", 2, time, 1});
        testclinic::addListTable(w, rows);
        w.save(listFile());
    }

    void load(const QString& helper, int timeoutMs) {
        frm = std::make_unique<app::MainWindow>(nullptr, 0);
        frm->listReads()->setReader(helper, timeoutMs);
        QObject::connect(frm->messagePump(), &net::MessagePump::messageTaken,
                         [this](const QString& m) { taken << m; });
        ASSERT_TRUE(frm->load());
    }
    QString helper() const { return testenv::binDir() + "/kovcall-query"; }

    // Waits for the start-up stage: its read landed and its popup period is over.
    void settle() {
        ASSERT_TRUE(waitUntil([&] { return frm->messagePump()->started(); }, 5000));
        ASSERT_TRUE(waitUntil(
            [&] { return !frm->listReads()->reading() && !frm->callPresenter()->holding(); },
            20000));
    }

    void send(const QString& message) {
        nettest::sendDatagrams(frm->messageReception()->boundPort(), {platform::toCp949(message)});
    }
    QStringList codes() const {
        QStringList out;
        const waiting::WaitTable& t = frm->waitingTables()[0];
        for (int r = 1; r <= t.count(); ++r)
            out << t.cell(r, waiting::Code) + '@' + t.cell(r, waiting::Time);
        return out;
    }
    bool listed(const QString& code) const { return frm->waitingTables()[0].findByCode(code) != 0; }
    bool callShown(const char* name) const {
        return frm->lastCall().CallName == u(name) && frm->callPopup()->popup()->isVisible();
    }
    // The messages of the daily log after its first `from` lines.
    QStringList loggedMessages(qsizetype from = 0) const {
        const QString log = "c/dudaruvar/logfiles/" + today + ".txt";
        QStringList out;
        for (const QByteArray& line : nettest::logLines(drives.read(log)).mid(from))
            out << platform::fromCp949(line).mid(10);
        return out;
    }
    // Holds the pump behind the popup of a call that stays until endHold().
    void hold() {
        frm->callPresenter()->setHoldSeconds(600);
        send(u("<1^Call^H1^대기환자^1^0-2^000000^1|>"));
        ASSERT_TRUE(waitUntil([&] { return callShown("대기환자"); }, 10000));
    }
    void endHold() {
        frm->callPresenter()->endHold();
        frm->callPresenter()->setHoldSeconds(3);
    }
    QString readError() const {
        auto* box = frm->findChild<QMessageBox*>("readErrorBox");
        return box && box->isVisible() ? box->text() : QString();
    }
};

const char* const CallMessage = "<1^Call^7^홍길동^1^0-2^093015^1|>";

} // namespace

TEST_F(Reads, ACallShowsAtOnceWhileTheDayListDoesNotAnswer) {
    // Opening the day list blocks, as on a share that stopped answering.
    ASSERT_EQ(::mkfifo(QFile::encodeName(listFile()).constData(), 0600), 0);
    testenv::StderrCapture err;
    // The read's time limit leaves the call ample time to show while the read still hangs.
    load(helper(), 15000);
    ASSERT_TRUE(waitUntil([&] { return frm->listReads()->reading(); }, 5000));

    send(u(CallMessage));
    ASSERT_TRUE(waitUntil([&] { return callShown("홍길동"); }, 12000));
    EXPECT_TRUE(frm->listReads()->reading()) << "the call waited for the read";

    // The read gives up at its time limit and says which file did not answer, on the screen
    // and, with a time stamp, on standard error.
    ASSERT_TRUE(waitUntil([&] { return !readError().isEmpty(); }, 30000));
    EXPECT_TRUE(readError().startsWith(u("오류번호 : 3046\r\n"))) << readError().toStdString();
    EXPECT_TRUE(readError().endsWith(listName()));
    const QRegularExpression line(
        "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d kovcall: .*오류번호 : 3046 / .*" +
            QRegularExpression::escape(listName()) + "$",
        QRegularExpression::MultilineOption);
    EXPECT_TRUE(line.match(err.text()).hasMatch()) << err.text().toStdString();
}

// A new site whose clinic folder is not linked yet: the error names where the setup database
// was looked for and what to do, on the screen, on standard error and in the status.
TEST_F(Reads, WithoutTheSetupDatabaseTheInstallerIsToldWhereToLinkIt) {
    ASSERT_TRUE(QDir(drives.path("c/Kov")).removeRecursively());
    testenv::StderrCapture err;
    load(helper(), jet::DefaultTimeoutMs);
    ASSERT_TRUE(waitUntil([&] { return !readError().isEmpty(); }, 15000));
    const QString hint = QString("C:\\Kov\\Setup.mdb was not found at %1: link the clinic's Kov "
                                 "folder to %2 (for a share mounted at /mnt/clinic: ln -s "
                                 "/mnt/clinic/Kov %2)")
                             .arg(drives.path("c/Kov/Setup.mdb"), drives.path("c/Kov"));
    const QString dayList = "C:\\DudAruvAR\\" + year + ".mdb";
    EXPECT_TRUE(readError().contains("\r\n(" + dayList + ")\r\n\r\n" + hint))
        << readError().toStdString();
    const QJsonObject read = frm->status().json().value("lastRead").toObject();
    EXPECT_EQ(read.value("hint").toString(), hint);
    EXPECT_TRUE(read.value("error").toString().endsWith("(" + dayList + ")"));

    // On standard error the hint is a line of its own, with the time stamp.
    const QRegularExpression line("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d kovcall: " +
                                      QRegularExpression::escape(hint) + "$",
                                  QRegularExpression::MultilineOption);
    EXPECT_TRUE(line.match(err.text()).hasMatch()) << err.text().toStdString();
}

TEST_F(Reads, KovcallQueryGivesUpOnADayListThatDoesNotAnswer) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(listFile()).constData(), 0600), 0);
    const testenv::ToolRun run =
        testenv::runTool("kovcall-query", {"--timeout", "1", listFile(), "select * from list"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains(listFile())) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(u("1초 안에 읽지 못했습니다")));
    // No process is left waiting on the file.
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile cmdline("/proc/" + pid + "/cmdline");
        if (cmdline.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(cmdline.readAll().contains(QFile::encodeName(listFile())))
                << pid.toStdString();
        }
    }
}

TEST_F(Reads, TheDisplayTakesMessagesThroughoutAReadOfADamagedFile) {
    if (!testclinic::writeLoopingDatabase(listFile()))
        GTEST_SKIP() << testenv::sharedTestDataMissing(testclinic::LoopingSample);
    load(helper(), 8000);
    ASSERT_TRUE(waitUntil([&] { return frm->listReads()->reading(); }, 5000));
    // The start-up period holds the pump as a popup does; the read goes on meanwhile.
    ASSERT_TRUE(waitUntil([&] { return !frm->callPresenter()->holding(); }, 5000));
    int duringRead = 0;
    for (int i = 1; i <= 5; ++i) {
        const QString code = QString("P%1").arg(i);
        send(u("<1^Ins1^%1^환자^1^2^09000%2^1>").arg(code).arg(i));
        ASSERT_TRUE(waitUntil([&] { return listed(code); }, 2000)) << code.toStdString();
        duringRead += frm->listReads()->reading();
    }
    EXPECT_EQ(duringRead, 5);
    ASSERT_TRUE(waitUntil([&] { return !readError().isEmpty(); }, 15000));
    EXPECT_TRUE(readError().startsWith(u("오류번호 : 3046\r\n"))) << readError().toStdString();
    EXPECT_TRUE(readError().endsWith(listName()));
    // The failed read keeps what the messages did.
    EXPECT_EQ(codes(),
              QStringList({"P1@090001", "P2@090002", "P3@090003", "P4@090004", "P5@090005"}));
}

TEST_F(Reads, MessagesAppliedDuringASlowReadAreAllThereInOrderAfterIt) {
    dayList({{"A1", "08:00:00"}, {"A2", "09:00:00"}, {"A3", "10:00:00"}});
    QTemporaryDir dir;
    const QString slow = dir.filePath("slow-helper");
    QFile script(slow);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nsleep 2\nexec '" + QFile::encodeName(helper()) + "' --batch\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    load(slow, 20000);
    settle();
    ASSERT_EQ(codes(), QStringList({"A1@080000", "A2@090000", "A3@100000"}));
    int popups = 0;
    QObject::connect(frm->messageInterpreter(), &net::MessageInterpreter::drawRoomList,
                     [&](int, int, const QString& mode) { popups += mode == "Call"; });

    frm->listReads()->reread();
    const QStringList messages = {
        u("<1^Ins1^X1^환자^1^2^083000^1>"), u("<1^Ins1^X2^환자^1^2^073000^1>"),
        u("<1^Del^A2^환자^1^2^090000^1>"),  u("<1^Ins1^X1^환자^1^2^093000^1>"),
        u("<1^Ins1^X3^환자^1^2^094000^2>"), u("<1^Call^A3^환자^1^0-2^100000^1|>")};
    for (const QString& m : messages)
        send(m);
    const QStringList expected = {"X2@073000", "A1@080000", "X1@093000"};
    ASSERT_TRUE(waitUntil([&] { return codes() == expected; }, 3000))
        << codes().join(' ').toStdString();
    EXPECT_TRUE(frm->listReads()->reading()) << "the messages waited for the read";

    ASSERT_TRUE(waitUntil([&] { return !frm->listReads()->reading(); }, 20000));
    EXPECT_EQ(codes(), expected);
    EXPECT_EQ(taken.mid(taken.size() - messages.size()), messages);
    EXPECT_EQ(popups, 1); // the call's popup is not shown again when the read lands
    EXPECT_TRUE(readError().isEmpty());
}

TEST_F(Reads, ACallBehindFiveThousandQueuedMessagesShowsAfterEveryOneOfThemInOrder) {
    dayList({});
    load(helper(), jet::DefaultTimeoutMs);
    settle();
    // Each of a hundred patients is moved fifty times; only the order of the messages decides
    // where each ends.
    QStringList sent;
    for (int i = 0; i < 5000; ++i)
        sent << u("<1^Ins1^K%1^환자%2^1^2^%3^1>")
                    .arg(i % 100)
                    .arg(i % 100)
                    .arg(i, 6, 10, QChar('0'));
    sent << u("<1^Call^K0^호출환자^1^0-2^004900^1|>");
    net::MessageReception* reception = frm->messageReception();
    const qsizetype takenBefore = taken.size();
    for (const QString& m : sent)
        reception->Winsock1_DataArrival(platform::toCp949(m));

    // The deadline only ends a test that hangs.
    ASSERT_TRUE(waitUntil([&] { return callShown("호출환자"); }, 60000));
    EXPECT_EQ(taken.mid(takenBefore), sent);
    QStringList expected;
    for (int k = 1; k < 100; ++k)
        expected << QString("K%1@%2").arg(k).arg(4900 + k, 6, 10, QChar('0'));
    EXPECT_EQ(codes(), expected);
    // The screen shows the lists as they are: drawing them afresh changes nothing.
    QStringList shown, drawn;
    for (int row = 1; row <= 10; ++row)
        shown << frm->roomPanels()->lblNm(200 + row)->text();
    frm->messageEffects()->drawList(0, 2, "Ins1");
    for (int row = 1; row <= 10; ++row)
        drawn << frm->roomPanels()->lblNm(200 + row)->text();
    EXPECT_EQ(shown, drawn);
    EXPECT_FALSE(shown.first().isEmpty());
}

TEST_F(Reads, ABurstBeyondTheQueuesBoundLosesNoCallAndARereadRepairsTheLists) {
    if (!nettest::enterPrivateNetwork())
        GTEST_SKIP() << "needs a network namespace of its own (root) to count what is dropped";
    dayList({{"A1", "08:00:00"}, {"A2", "09:00:00"}});
    QDir().mkpath(drives.path("c/dudaruvar/logfiles"));
    testenv::StderrCapture err;
    load(helper(), jet::DefaultTimeoutMs);
    settle();
    ASSERT_EQ(codes(), QStringList({"A1@080000", "A2@090000"}));
    hold();
    const qsizetype loggedBefore = loggedMessages().size();
    const qsizetype takenBefore = taken.size();

    // 500 more messages than the queue holds, in slices that any receive buffer of the kernel
    // takes whole, then a call.
    using net::MessageReception;
    QList<QByteArray> burst;
    for (int i = 0; i < MessageReception::MaxQueuedMessages + 500; ++i)
        burst << platform::toCp949(
            u("<1^Ins1^K%1^환자^1^2^%2^1>").arg(i % 100).arg(i % 40000, 6, 10, QChar('0')));
    burst << platform::toCp949(u("<1^Call^K0^호출환자^1^0-2^000000^1|>"));
    MessageReception* reception = frm->messageReception();
    for (qsizetype at = 0; at < burst.size(); at += 100) {
        const long long seen = reception->queued() + reception->dropped();
        const QList<QByteArray> slice = burst.mid(at, 100);
        nettest::sendDatagrams(reception->boundPort(), slice);
        ASSERT_TRUE(waitUntil(
            [&] { return reception->queued() + reception->dropped() == seen + slice.size(); }));
    }
    EXPECT_EQ(reception->dropped(), 500);
    EXPECT_EQ(reception->kernelDropped(), 0);

    endHold();
    ASSERT_TRUE(waitUntil([&] { return callShown("호출환자"); }, 60000));
    // The call was logged, and every message the display took is applied in the order received.
    const QStringList logged = loggedMessages(loggedBefore);
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_EQ(logged.last(), platform::fromCp949(burst.last()));
    EXPECT_EQ(taken.mid(takenBefore), logged);

    // Once the burst has passed, the lists are read again: they show what the day list holds.
    ASSERT_TRUE(waitUntil(
        [&] {
            return codes() == QStringList({"A1@080000", "A2@090000"});
        },
        30000))
        << codes().join(' ').toStdString();
    ASSERT_TRUE(waitUntil(
        [&] { return frm->status().json().value("dropped").toObject().contains("repaired"); }));
    const QJsonObject dropped = frm->status().json().value("dropped").toObject();
    EXPECT_EQ(dropped.value("queue").toInteger(), 500);
    EXPECT_EQ(dropped.value("kernel").toInteger(), 0);
    EXPECT_TRUE(waitUntil([&] { return err.text().contains("the message queue was full"); }))
        << err.text().toStdString();
    EXPECT_TRUE(err.text().contains("500 messages dropped in a burst (0 by the kernel, 500 by "
                                    "the full queue): the waiting lists were read again"))
        << err.text().toStdString();
}

TEST_F(Reads, ACallAfterTwentyThousandInsertsSentAsFastAsTheyGoShows) {
    if (!nettest::enterPrivateNetwork())
        GTEST_SKIP() << "needs a network namespace of its own (root)";
    dayList({});
    QDir().mkpath(drives.path("c/dudaruvar/logfiles"));
    load(helper(), jet::DefaultTimeoutMs);
    settle();
    const qsizetype loggedBefore = loggedMessages().size();
    const qsizetype takenBefore = taken.size();
    QStringList messages;
    for (int i = 0; i < 20000; ++i)
        messages << u("<1^Ins1^K%1^환자^1^2^%2^1>").arg(i % 100).arg(i % 40000, 6, 10, QChar('0'));
    messages << u("<1^Call^K0^호출환자^1^0-2^000000^1|>");
    QProcess sender;
    sender.start(testenv::binDir() + "/kovcall-send",
                 {"--port", QString::number(frm->messageReception()->boundPort())});
    ASSERT_TRUE(sender.waitForStarted());
    sender.write((messages.join('\n') + '\n').toUtf8());
    sender.closeWriteChannel();

    ASSERT_TRUE(waitUntil([&] { return callShown("호출환자"); }, 60000));
    ASSERT_TRUE(waitUntil([&] { return sender.state() == QProcess::NotRunning; }));
    EXPECT_EQ(sender.exitCode(), 0);
    const QStringList logged = loggedMessages(loggedBefore);
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_EQ(logged.last(), messages.last());
    EXPECT_EQ(taken.mid(takenBefore), logged);
    std::printf("[ burst    ] %lld of 20,001 datagrams dropped by the kernel, %lld by the queue\n",
                frm->messageReception()->kernelDropped(), frm->messageReception()->dropped());
}

TEST_F(Reads, AFloodBeyondTheQueueBoundKeepsTheMemoryAndACallAfterItShows) {
    using net::MessageReception;
    dayList({});
    testenv::StderrCapture err;
    load(helper(), jet::DefaultTimeoutMs);
    settle();
    hold();
    MessageReception* reception = frm->messageReception();
    const long long before = residentKb();
    // 4,000 datagrams of 32 KB: 128 MB, eight times the bound. Two at a time fit any receive
    // buffer of the kernel, so the display sees them all.
    const QByteArray big = "<1^Pad^" + QByteArray(32000, 'x') + ">";
    for (int i = 0; i < 2000; ++i) {
        const long long seen = reception->queued() + reception->dropped();
        nettest::sendDatagrams(reception->boundPort(), {big, big});
        waitUntil([&] { return reception->queued() + reception->dropped() >= seen + 2; }, 1000);
    }
    const long long grown = residentKb() - before;
    std::printf("[ flood    ] %lld queued in %lld bytes, %lld dropped; memory grew by %lld KB\n",
                qlonglong(reception->queued()), qlonglong(reception->queuedBytes()),
                reception->dropped(), grown);
    EXPECT_EQ(reception->queued() + reception->dropped(), 4000);
    EXPECT_LE(reception->queuedBytes(), MessageReception::MaxQueuedBytes);
    EXPECT_GT(reception->dropped(), 0);
    EXPECT_LT(grown * 1024, 2 * MessageReception::MaxQueuedBytes);

    // The popup ends; the call sent after the flood shows.
    endHold();
    send(u(CallMessage));
    ASSERT_TRUE(waitUntil([&] { return callShown("홍길동"); }, 60000));
    EXPECT_TRUE(err.text().contains("messages dropped")) << err.text().toStdString();
}
