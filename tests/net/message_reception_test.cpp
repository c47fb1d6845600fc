#include "net/message_reception.h"
#include "platform/codepage.h"
#include "tests/net/net_support.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QUdpSocket>
#include <gtest/gtest.h>

using nettest::waitUntil;

namespace {

QByteArray cp949(const QString& text) {
    return platform::toCp949(text);
}

// The reception layer on a port of its own, with the main window's two timers and a record of
// what the pump handed on.
class Reception : public testing::Test {
protected:
    testenv::Drives drives;
    QTimer timer3;
    QTimer timer4;
    net::MessageReception reception{&timer3, &timer4, 0};
    QStringList taken;
    QDateTime now = QDateTime(QDate(2026, 12, 11), QTime(9, 5, 3));

    void SetUp() override {
        timer3.setInterval(100);
        timer4.setInterval(60000); // a popup that stays until the test ends it
        QObject::connect(&timer3, &QTimer::timeout, [this] { reception.Timer3_Timer(); });
        QObject::connect(&reception, &net::MessageReception::messageTaken,
                         [this](const QString& m) { taken << m; });
        reception.log().setClock([this] { return now; });
        QDir().mkpath(drives.path("c/dudaruvar/logfiles"));
        ASSERT_EQ(reception.SocketBind(), QString());
        ASSERT_NE(reception.boundPort(), 0);
    }

    void send(const QList<QByteArray>& datagrams) {
        nettest::sendDatagrams(reception.boundPort(), datagrams);
    }
    // Sends the datagrams and a last framed one, and waits until that one is queued: everything
    // before it has then been stored or dropped.
    void sendAndSettle(const QList<QByteArray>& datagrams) {
        const qsizetype before = reception.queued();
        const qsizetype accepted =
            std::count_if(datagrams.begin(), datagrams.end(), [](const QByteArray& d) {
                return nettest::framed(platform::fromCp949(d));
            });
        send(datagrams + QList<QByteArray>{"<end>"});
        ASSERT_TRUE(waitUntil([&] { return reception.queued() == before + accepted + 1; }));
    }
    QStringList drain() {
        const qsizetype start = taken.size();
        while (reception.queued() > 0)
            reception.Timer3_Timer();
        return taken.mid(start);
    }
    QList<QByteArray> logLines() {
        return nettest::logLines(drives.read("c/dudaruvar/logfiles/20261211.txt"));
    }
};

} // namespace

TEST_F(Reception, QueuesAndLogsFramedDatagramsOnlyInTheirOrder) {
    const QByteArray longName(65000, 'N');
    const QList<QByteArray> datagrams{
        "<1^List>",
        "<1^List",
        " <1^List>",
        "<1^List> ",
        "",
        "1^List>",
        "<",
        ">",
        "<>",
        "<a>b>",
        cp949(QString::fromUtf8("<1^Ins1^123^홍길동^1^2^093015^1>")),
        QByteArray("<1^Ins1^9^\xff\x80\xb0^1^2^093015^1>"),
        "<1^Ins1^1^" + longName + "^1^2^090000^1>",
    };
    sendAndSettle(datagrams);

    const QStringList expected{
        "<1^List>",
        "<>",
        "<a>b>",
        QString::fromUtf8("<1^Ins1^123^홍길동^1^2^093015^1>"),
        QString::fromUtf8("<1^Ins1^9^\uFFFD\uFFFD\uFFFD^1^2^093015^1>"),
        "<1^Ins1^1^" + QString(longName) + "^1^2^090000^1>",
        "<end>",
    };
    EXPECT_EQ(drain(), expected);

    const QList<QByteArray> lines = logLines();
    ASSERT_EQ(lines.size(), expected.size());
    EXPECT_EQ(lines[0], "09:05:03  <1^List>");
    EXPECT_EQ(lines[3], cp949(QString::fromUtf8("09:05:03  <1^Ins1^123^홍길동^1^2^093015^1>")));
    EXPECT_EQ(lines[4], "09:05:03  <1^Ins1^9^\\xFF\\x80\\xB0^1^2^093015^1>");
    EXPECT_EQ(lines[5], "09:05:03  <1^Ins1^1^" + longName + "^1^2^090000^1>");
}

TEST_F(Reception, ReadsABurstThatArrivedAllAtOnceWithoutWaitingForMore) {
    // The socket is read in slices; what is left after one slice must not wait for the next
    // datagram to arrive.
    QList<QByteArray> burst;
    for (int i = 0; i < 1000; ++i)
        burst << QByteArray("<1^") + QByteArray::number(i) + ">";
    send(burst);
    ASSERT_TRUE(waitUntil([&] { return reception.queued() == 1000; }));
    const QStringList inOrder = drain();
    EXPECT_EQ(inOrder.first(), "<1^0>");
    EXPECT_EQ(inOrder.last(), "<1^999>");
}

TEST_F(Reception, HandsOnEveryWaitingMessageInOneTickOldestFirst) {
    sendAndSettle({"<1^a>", "<1^b>", "<1^c>"});
    // The tick that took each message, counted as the timer fires.
    int ticks = 0;
    QList<int> tickOfMessage;
    QObject::connect(&timer3, &QTimer::timeout, [&] { ++ticks; });
    QObject::connect(&reception, &net::MessageReception::messageTaken,
                     [&](const QString&) { tickOfMessage << ticks; });
    timer3.start();
    ASSERT_TRUE(waitUntil([&] { return taken.size() == 4; }));
    EXPECT_EQ(taken, (QStringList{"<1^a>", "<1^b>", "<1^c>", "<end>"}));
    // The pump runs before the counter within a tick, so the first tick reads 0.
    EXPECT_EQ(tickOfMessage, (QList<int>{0, 0, 0, 0}));
    EXPECT_EQ(reception.pumpTicks(), 1);
    EXPECT_TRUE(timer3.isActive()); // an empty queue keeps the pump ticking
}

TEST_F(Reception, APopupHoldsThePumpWhileMessagesAreStillQueuedAndLogged) {
    // Stands in for the call popup: a dispatched call starts Timer4.
    QObject::connect(&reception, &net::MessageReception::messageTaken, [&](const QString& m) {
        if (m.contains("^Call^"))
            timer4.start();
    });
    sendAndSettle({"<1^a>", "<1^Call^b|>", "<1^c>"});
    timer3.start();
    ASSERT_TRUE(waitUntil([&] { return taken.size() == 2; }));
    EXPECT_FALSE(timer3.isActive());

    sendAndSettle({"<1^d>"});
    reception.Timer7_Timer(); // the watchdog leaves a held pump alone
    EXPECT_FALSE(timer3.isActive());
    EXPECT_EQ(taken, (QStringList{"<1^a>", "<1^Call^b|>"}));
    EXPECT_EQ(reception.queued(), 4);
    EXPECT_EQ(logLines().size(), 6);

    // The popup's end: Timer4's tick restarts the pump.
    timer4.stop();
    timer3.start();
    ASSERT_TRUE(waitUntil([&] { return reception.queued() == 0; }));
    EXPECT_EQ(taken, (QStringList{"<1^a>", "<1^Call^b|>", "<1^c>", "<end>", "<1^d>", "<end>"}));
}

TEST_F(Reception, ATickDuringADispatchLeavesTheNextMessageForLater) {
    sendAndSettle({"<1^a>", "<1^b>"});
    QStringList takenInside;
    QObject::connect(&reception, &net::MessageReception::messageTaken, [&](const QString& m) {
        if (m == "<1^a>") {
            // The popup lets pending events run; a pump tick among them must not interpret.
            reception.Timer3_Timer();
            takenInside = taken;
        }
    });
    reception.Timer3_Timer();
    EXPECT_EQ(takenInside, QStringList{"<1^a>"});
    // The outer tick goes on with the rest, one message after the other.
    EXPECT_EQ(taken, (QStringList{"<1^a>", "<1^b>", "<end>"}));
    EXPECT_TRUE(timer3.isActive());
    EXPECT_EQ(reception.queued(), 0);
}

TEST_F(Reception, WatchdogStartsThePumpOnlyWhenNeitherTimerRuns) {
    struct Case {
        bool pump, popup, pumpAfter;
    };
    for (const Case& c : {Case{false, false, true}, Case{false, true, false},
                          Case{true, false, true}, Case{true, true, true}}) {
        c.pump ? timer3.start() : timer3.stop();
        c.popup ? timer4.start() : timer4.stop();
        reception.Timer7_Timer();
        EXPECT_EQ(timer3.isActive(), c.pumpAfter) << c.pump << c.popup;
        EXPECT_EQ(timer4.isActive(), c.popup);
    }
}

TEST_F(Reception, ClearingTheQueueDropsWaitingMessages) {
    sendAndSettle({"<1^a>", "<1^b>"});
    reception.clearQueue();
    EXPECT_EQ(reception.queued(), 0);
    EXPECT_EQ(reception.queuedBytes(), 0);
    EXPECT_EQ(drain(), QStringList());
}

TEST_F(Reception, AFloodBeyondTheBoundIsDroppedCountedAndToldAtMostOnceAMinute) {
    using net::MessageReception;
    testenv::StderrCapture err;
    struct Flood {
        const char* name;
        QByteArray datagram;
        int count;
        qsizetype kept; // by the bound that the flood reaches first
    };
    const QByteArray big = "<1^Pad^" + QByteArray(60000, 'x') + ">";
    const Flood floods[] = {
        {"large datagrams: the byte bound", big, 400,
         MessageReception::MaxQueuedBytes / big.size()},
        {"small datagrams: the message bound", "<1^Ins1^1^a^1^2^090000^1>",
         MessageReception::MaxQueuedMessages + 500, MessageReception::MaxQueuedMessages},
    };
    long long droppedBefore = 0;
    for (const Flood& f : floods) {
        SCOPED_TRACE(f.name);
        reception.clearQueue();
        QFile::remove(drives.path("c/dudaruvar/logfiles/20261211.txt"));
        for (int i = 0; i < f.count; ++i)
            reception.Winsock1_DataArrival(f.datagram);
        EXPECT_EQ(reception.queued(), f.kept);
        EXPECT_LE(reception.queuedBytes(), MessageReception::MaxQueuedBytes);
        EXPECT_EQ(reception.dropped() - droppedBefore, f.count - f.kept);
        droppedBefore = reception.dropped();
        // What was dropped is not logged as if it had been handled.
        EXPECT_EQ(logLines().size(), f.kept);
        waitUntil([] { return false; }, 300);
    }
    // Told once, with a time stamp; the second flood, within the minute, waits its turn.
    const QStringList lines = err.text().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << err.text().toStdString();
    EXPECT_TRUE(QRegularExpression(QString("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d kovcall: .* "
                                           "%1 messages dropped")
                                       .arg(floods[0].count - floods[0].kept))
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
}

TEST(ReceptionBind, AFailedBindReportsItsErrorAndCountsAsBound) {
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::Any, 0, QAbstractSocket::DontShareAddress));
    QTimer timer3, timer4;
    net::MessageReception reception{&timer3, &timer4, holder.localPort()};
    EXPECT_FALSE(reception.SocketBound);
    const QString error = reception.SocketBind();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(reception.SocketBound);
    EXPECT_EQ(reception.boundPort(), 0);
}

TEST(ReceptionFlood, TwentyThousandDatagramsFromTheSenderAreLoggedAndTakenInOrder) {
    if (!nettest::enterPrivateNetwork())
        GTEST_SKIP() << "needs a network namespace of its own (root) to count the datagrams";
    testenv::Drives drives;
    QDir().mkpath(drives.path("c/dudaruvar/logfiles"));
    QTimer timer3, timer4;
    net::MessageReception reception{&timer3, &timer4, 0};
    reception.log().setClock([] { return QDateTime(QDate(2026, 12, 11), QTime(10, 0)); });
    ASSERT_EQ(reception.SocketBind(), QString());
    QStringList taken;
    QObject::connect(&reception, &net::MessageReception::messageTaken,
                     [&](const QString& m) { taken << m; });

    const QStringList messages = nettest::floodMessages(20000);
    const long long dropsBefore = nettest::udpCounter("InErrors");
    QProcess sender;
    sender.start(testenv::binDir() + "/kovcall-send",
                 {"--port", QString::number(reception.boundPort()), "--interval", "0.1"});
    ASSERT_TRUE(sender.waitForStarted());
    sender.write((messages.join('\n') + '\n').toUtf8());
    sender.closeWriteChannel();
    // The event loop reads while the sender sends, as the display does.
    ASSERT_TRUE(waitUntil([&] { return sender.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().constData();
    const long long dropped = nettest::udpCounter("InErrors") - dropsBefore;
    QStringList framedSent;
    for (const QString& m : messages)
        if (nettest::framed(m))
            framedSent << m;
    // What the kernel delivered is read once the event loop gets to it.
    waitUntil([&] { return reception.queued() + reception.dropped() == framedSent.size(); }, 5000);
    const qsizetype queued = reception.queued();
    std::printf("[ flood    ] %lld of 20000 datagrams dropped by the kernel, %lld queued in "
                "%lld bytes, %lld beyond the queue's bound\n",
                dropped, qlonglong(queued), qlonglong(reception.queuedBytes()),
                reception.dropped());
    // Whatever the kernel delivered was stored up to the queue's bound, the rest counted;
    // unframed ones were dropped.
    EXPECT_LE(queued, net::MessageReception::MaxQueuedMessages);
    EXPECT_GE(queued + reception.dropped(), framedSent.size() - dropped);

    while (reception.queued() > 0)
        reception.Timer3_Timer();
    // Taken in the order sent, none twice, none made up.
    qsizetype at = 0;
    for (const QString& m : taken) {
        while (at < framedSent.size() && framedSent[at] != m)
            ++at;
        ASSERT_LT(at, framedSent.size()) << "out of order or unknown: " << m.toStdString();
        ++at;
    }
    EXPECT_EQ(taken.size(), queued);

    const QList<QByteArray> lines =
        nettest::logLines(drives.read("c/dudaruvar/logfiles/20261211.txt"));
    ASSERT_EQ(lines.size(), taken.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        ASSERT_EQ(platform::fromCp949(lines[i]), "10:00:00  " + taken[i]) << i;
}
