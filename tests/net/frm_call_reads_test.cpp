// The display while the waiting lists are read: a day list that does not answer, a damaged one,
// a slow helper, a burst and a flood of messages. A call shows within a few pump ticks whatever
// the databases do, and nothing a message did is lost when the read lands.
#include "app/frm_call.h"
#include "config/kovcall.h"
#include "jet/reader.h"
#include "platform/codepage.h"
#include "screen/call_popup.h"
#include "tests/jet/clinic_fixture.h"
#include "tests/jet/looping_file.h"
#include "tests/net/net_support.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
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
    std::unique_ptr<FrmCall> frm;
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
        KovCall::SetupValue.fill(QString());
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
        frm = std::make_unique<FrmCall>(nullptr, 0);
        frm->setListReader(helper, timeoutMs);
        QObject::connect(frm->messageReception(), &net::MessageReception::messageTaken,
                         [this](const QString& m) { taken << m; });
        ASSERT_TRUE(frm->load());
    }
    QString helper() const { return testenv::binDir() + "/kovcall-query"; }

    // Waits for the start-up stage: its read landed and its popup period is over.
    void settle() {
        ASSERT_TRUE(waitUntil([&] { return frm->Timer3->isActive(); }, 5000));
        ASSERT_TRUE(waitUntil(
            [&] { return !frm->readingWaitingLists() && !frm->Timer4->isActive(); }, 20000));
    }

    void send(const QString& message) {
        nettest::sendDatagrams(frm->messageReception()->boundPort(), {platform::toCp949(message)});
    }
    QStringList codes() const {
        QStringList out;
        const waiting::WaitTable& t = frm->SpData[0];
        for (int r = 1; r <= t.count(); ++r)
            out << t.cell(r, waiting::Code) + '@' + t.cell(r, waiting::Time);
        return out;
    }
    bool listed(const QString& code) const { return frm->SpData[0].findByCode(code) != 0; }
    bool callShown(const char* name) const {
        return frm->Call.CallName == u(name) && frm->callPopup()->popup()->isVisible();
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
    load(helper(), 4000);
    ASSERT_TRUE(waitUntil([&] { return frm->readingWaitingLists(); }, 5000));

    send(u(CallMessage));
    ASSERT_TRUE(waitUntil([&] { return callShown("홍길동"); }, 3000));
    EXPECT_TRUE(frm->readingWaitingLists()) << "the call waited for the read";

    // The read gives up at its time limit and says which file did not answer, on the screen
    // and, with a time stamp, on standard error.
    ASSERT_TRUE(waitUntil([&] { return !readError().isEmpty(); }, 15000));
    EXPECT_TRUE(readError().startsWith(u("오류번호 : 3046\r\n"))) << readError().toStdString();
    EXPECT_TRUE(readError().endsWith(listName()));
    const QRegularExpression line(
        "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d kovcall: .*오류번호 : 3046 / .*" +
            QRegularExpression::escape(listName()) + "$",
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
    ASSERT_TRUE(waitUntil([&] { return frm->readingWaitingLists(); }, 5000));
    // The start-up period holds the pump as a popup does; the read goes on meanwhile.
    ASSERT_TRUE(waitUntil([&] { return !frm->Timer4->isActive(); }, 5000));
    int duringRead = 0;
    for (int i = 1; i <= 5; ++i) {
        const QString code = QString("P%1").arg(i);
        send(u("<1^Ins1^%1^환자^1^2^09000%2^1>").arg(code).arg(i));
        ASSERT_TRUE(waitUntil([&] { return listed(code); }, 2000)) << code.toStdString();
        duringRead += frm->readingWaitingLists();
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

    frm->rereadWaitingLists();
    const QStringList messages = {
        u("<1^Ins1^X1^환자^1^2^083000^1>"), u("<1^Ins1^X2^환자^1^2^073000^1>"),
        u("<1^Del^A2^환자^1^2^090000^1>"),  u("<1^Ins1^X1^환자^1^2^093000^1>"),
        u("<1^Ins1^X3^환자^1^2^094000^2>"), u("<1^Call^A3^환자^1^0-2^100000^1|>")};
    for (const QString& m : messages)
        send(m);
    const QStringList expected = {"X2@073000", "A1@080000", "X1@093000"};
    ASSERT_TRUE(waitUntil([&] { return codes() == expected; }, 3000))
        << codes().join(' ').toStdString();
    EXPECT_TRUE(frm->readingWaitingLists()) << "the messages waited for the read";

    ASSERT_TRUE(waitUntil([&] { return !frm->readingWaitingLists(); }, 20000));
    EXPECT_EQ(codes(), expected);
    EXPECT_EQ(taken.mid(taken.size() - messages.size()), messages);
    EXPECT_EQ(popups, 1); // the call's popup is not shown again when the read lands
    EXPECT_TRUE(readError().isEmpty());
}

TEST_F(Reads, ACallBehindFiveThousandQueuedMessagesShowsAfterAFewPumpTicks) {
    dayList({});
    load(helper(), jet::DefaultTimeoutMs);
    settle();
    // Each of a hundred patients is moved fifty times; only the order of the messages decides
    // where each ends.
    QStringList sent;
    for (int i = 0; i < 5000; ++i)
        sent << u("<1^Ins1^K%1^환자^1^2^%2^1>").arg(i % 100).arg(i, 6, 10, QChar('0'));
    sent << u("<1^Call^K0^호출환자^1^0-2^004900^1|>");
    net::MessageReception* reception = frm->messageReception();
    for (const QString& m : sent)
        reception->Winsock1_DataArrival(platform::toCp949(m));
    const long long ticksBefore = reception->pumpTicks();
    const qsizetype takenBefore = taken.size();

    ASSERT_TRUE(waitUntil([&] { return callShown("호출환자"); }, 60000));
    const long long ticks = reception->pumpTicks() - ticksBefore;
    std::printf("[ burst    ] 5,001 messages taken in %lld pump ticks\n", ticks);
    // A burst of thousands clears in seconds, not one tick per message: at most 30 ticks of
    // 100 ms.
    EXPECT_LE(ticks, 30);
    EXPECT_EQ(taken.mid(takenBefore), sent);
    QStringList expected;
    for (int k = 1; k < 100; ++k)
        expected << QString("K%1@%2").arg(k).arg(4900 + k, 6, 10, QChar('0'));
    EXPECT_EQ(codes(), expected);
}

TEST_F(Reads, AFloodBeyondTheQueueBoundKeepsTheMemoryAndACallAfterItShows) {
    using net::MessageReception;
    dayList({});
    testenv::StderrCapture err;
    load(helper(), jet::DefaultTimeoutMs);
    settle();
    // A popup that stays holds the pump while the flood arrives.
    frm->Timer4->setInterval(600000);
    frm->Timer4->start();
    frm->Timer3->stop();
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

    // The popup ends; the call sent after the flood shows within a few ticks.
    frm->Timer4->setInterval(1);
    ASSERT_TRUE(waitUntil([&] { return !frm->Timer4->isActive(); }));
    frm->Timer4->setInterval(3000);
    const long long ticksBefore = reception->pumpTicks();
    send(u(CallMessage));
    ASSERT_TRUE(waitUntil([&] { return callShown("홍길동"); }, 20000));
    EXPECT_LE(reception->pumpTicks() - ticksBefore, 30);
    EXPECT_TRUE(err.text().contains("messages dropped")) << err.text().toStdString();
}
