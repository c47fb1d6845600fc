#include "net/message_pump.h"
#include "net/message_reception.h"
#include "platform/codepage.h"
#include "tests/net/net_support.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using nettest::waitUntil;

namespace {

QByteArray cp949(const QString& text) {
    return platform::toCp949(text);
}

// The reception on a port of its own with its pump, not yet started, and a record of what the
// pump handed on.
class Reception : public testing::Test {
protected:
    testenv::Drives drives;
    net::MessageReception reception{0};
    net::MessagePump pump{reception};
    QStringList taken;
    QDateTime now = QDateTime(QDate(2026, 12, 11), QTime(9, 5, 3));

    void SetUp() override {
        QObject::connect(&pump, &net::MessagePump::messageTaken,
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
        pump.start();
        while (reception.queued() > 0)
            pump.tick();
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

TEST_F(Reception, ThePumpHandsOnEveryWaitingMessageOldestFirstAndSleepsWhenNoneWaits) {
    sendAndSettle({"<1^a>", "<1^b>", "<1^c>"});
    EXPECT_EQ(taken, QStringList()); // nothing is taken before the start
    pump.start();
    ASSERT_TRUE(waitUntil([&] { return taken.size() == 4; }));
    EXPECT_EQ(taken, (QStringList{"<1^a>", "<1^b>", "<1^c>", "<end>"}));
    EXPECT_FALSE(pump.ticking());
    // A message wakes it.
    send({"<1^d>"});
    ASSERT_TRUE(waitUntil([&] { return taken.size() == 5; }));
    EXPECT_EQ(taken.last(), "<1^d>");
    EXPECT_FALSE(pump.ticking());
}

TEST_F(Reception, APopupHoldsThePumpWhileMessagesAreStillQueuedAndLogged) {
    // Stands in for the call popup: a dispatched call pauses the pump while the popup is up.
    bool popupUp = false;
    QObject::connect(&pump, &net::MessagePump::messageTaken, [&](const QString& m) {
        if (m.contains("^Call^")) {
            popupUp = true;
            pump.pause([&] { return popupUp; });
        }
    });
    sendAndSettle({"<1^a>", "<1^Call^b|>", "<1^c>"});
    pump.start();
    ASSERT_TRUE(waitUntil([&] { return taken.size() == 2; }));
    EXPECT_TRUE(pump.paused());

    sendAndSettle({"<1^d>"});
    pump.watch(); // the watchdog leaves a held pump alone
    EXPECT_TRUE(pump.paused());
    EXPECT_EQ(taken, (QStringList{"<1^a>", "<1^Call^b|>"}));
    EXPECT_EQ(reception.queued(), 4);
    EXPECT_EQ(logLines().size(), 6);

    // The popup's end lets the pump go on.
    popupUp = false;
    pump.resume();
    ASSERT_TRUE(waitUntil([&] { return reception.queued() == 0; }));
    EXPECT_EQ(taken, (QStringList{"<1^a>", "<1^Call^b|>", "<1^c>", "<end>", "<1^d>", "<end>"}));
}

TEST_F(Reception, ATickDuringADispatchLeavesTheNextMessageForLater) {
    sendAndSettle({"<1^a>", "<1^b>"});
    QStringList takenInside;
    QObject::connect(&pump, &net::MessagePump::messageTaken, [&](const QString& m) {
        if (m == "<1^a>") {
            // The popup lets pending events run; a pump tick among them must not interpret.
            pump.tick();
            takenInside = taken;
        }
    });
    pump.start();
    pump.tick();
    EXPECT_EQ(takenInside, QStringList{"<1^a>"});
    // The outer tick goes on with the rest, one message after the other.
    EXPECT_EQ(taken, (QStringList{"<1^a>", "<1^b>", "<end>"}));
    EXPECT_EQ(reception.queued(), 0);
}

TEST_F(Reception, TheWatchdogNeverLeavesAPumpStoppedThatNothingHolds) {
    struct Case {
        const char* what;
        bool paused, held, waiting;
        bool pausedAfter, tickingAfter;
    };
    const Case cases[] = {
        {"running, messages wait without a tick", false, false, true, false, true},
        {"running, nothing waits: it sleeps", false, false, false, false, false},
        {"held by a popup", true, true, true, true, false},
        {"paused by a popup that is gone", true, false, true, false, true},
    };
    pump.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reception.clearQueue();
        if (c.waiting)
            reception.Winsock1_DataArrival("<1^w>");
        if (c.paused)
            pump.pause([held = c.held] { return held; });
        else
            pump.resume();
        // The wake-up is lost, as a stopped timer would lose it (the event loop does not run
        // here, so the reception's own wake-up does not come either).
        if (QTimer* t = pump.findChild<QTimer*>("Timer3"))
            t->stop();
        pump.watch();
        EXPECT_EQ(pump.paused(), c.pausedAfter);
        EXPECT_EQ(pump.ticking(), c.tickingAfter);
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
        if (&f == &floods[0]) {
            // The first flood is told once the burst has had a moment to gather.
            EXPECT_TRUE(waitUntil([&] { return !err.text().isEmpty(); }));
        } else {
            waitUntil([] { return false; }, 1500);
        }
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

TEST_F(Reception, ACallEntersAFullQueueUpToABoundOfItsOwn) {
    using net::MessageReception;
    const QByteArray insert = "<1^Ins1^1^a^1^2^090000^1>";
    const QByteArray call = "<1^Call^7^b^1^0-2^090000^1|>";
    reception.clearQueue();
    for (int i = 0; i < MessageReception::MaxQueuedMessages; ++i)
        reception.Winsock1_DataArrival(insert);
    // Beyond the bound only calls enter, in their order; a command is told exactly.
    const QList<QByteArray> beyond{insert, call, "<1^call^8^c^1^0-2^090000^1|>", insert,
                                   "<2^Call^9^d^1^1-2^090000^1|>"};
    for (const QByteArray& d : beyond)
        reception.Winsock1_DataArrival(d);
    EXPECT_EQ(reception.queued(), MessageReception::MaxQueuedMessages + 2);
    EXPECT_EQ(reception.dropped(), 3);
    EXPECT_EQ(drain().mid(MessageReception::MaxQueuedMessages),
              (QStringList{call, "<2^Call^9^d^1^1-2^090000^1|>"}));

    // Calls have a bound of their own, far beyond a day's calls.
    for (int i = 0; i < MessageReception::MaxQueuedMessages; ++i)
        reception.Winsock1_DataArrival(insert);
    for (int i = 0; i <= MessageReception::MaxQueuedCalls; ++i)
        reception.Winsock1_DataArrival(call);
    EXPECT_EQ(reception.queued(),
              MessageReception::MaxQueuedMessages + MessageReception::MaxQueuedCalls);
    EXPECT_EQ(reception.dropped(), 4);
}

TEST(ReceptionKernel, DatagramsTheKernelDropsWhileTheReadingThreadIsHeldAreCountedAndTold) {
    if (!nettest::enterPrivateNetwork())
        GTEST_SKIP() << "needs a network namespace of its own (root) to count the kernel's drops";
    testenv::Drives drives;
    QDir().mkpath(drives.path("c/dudaruvar/logfiles"));
    // The day's log is a FIFO that no one reads yet: writing it holds the reading thread, as a
    // log on a share that stopped answering would.
    const QByteArray fifo = QFile::encodeName(drives.path("c/dudaruvar/logfiles/20261211.txt"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    testenv::StderrCapture err;
    net::MessageReception reception{0};
    reception.log().setClock([] { return QDateTime(QDate(2026, 12, 11), QTime(10, 0)); });
    ASSERT_EQ(reception.SocketBind(), QString());
    QSignalSpy told(&reception, &net::MessageReception::messagesDropped);

    // Until the kernel keeps no more for the socket.
    const QByteArray big = "<1^Pad^" + QByteArray(60000, 'x') + ">";
    const long long before = nettest::udpCounter("RcvbufErrors");
    qsizetype count = 0;
    while (nettest::udpCounter("RcvbufErrors") == before && count < 5000) {
        nettest::sendDatagrams(reception.boundPort(), QList<QByteArray>(50, big));
        count += 50;
    }
    const long long kernelDrops = nettest::udpCounter("RcvbufErrors") - before;
    ASSERT_GT(kernelDrops, 0);
    EXPECT_EQ(told.count(), 0);

    // Reading the log lets the thread go on.
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            const int fd = ::open(fifo.constData(), O_RDONLY);
            char buffer[65536];
            while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
            }
            if (fd >= 0)
                ::close(fd);
        }
    });
    // Each datagram was queued, or dropped by the full queue or by the kernel, and counted.
    EXPECT_TRUE(waitUntil([&] {
        return reception.kernelDropped() == kernelDrops &&
               reception.queued() + reception.dropped() == count - kernelDrops && told.count() > 0;
    }));
    // Told with the queue's drops, or, when the kernel's were noted only after that line, in
    // the next report a minute later.
    EXPECT_TRUE(waitUntil(
        [&] {
            return err.text().contains(QString("dropped by the kernel since the last report, %1 "
                                               "since the start")
                                           .arg(kernelDrops));
        },
        75000))
        << err.text().toStdString();
    done = true;
    const int wake = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
    if (wake >= 0)
        ::close(wake);
    reader.join();
}

TEST(ReceptionBind, AFailedBindReportsItsErrorAndCountsAsBound) {
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::Any, 0, QAbstractSocket::DontShareAddress));
    net::MessageReception reception{holder.localPort()};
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
    net::MessageReception reception{0};
    net::MessagePump pump{reception};
    reception.log().setClock([] { return QDateTime(QDate(2026, 12, 11), QTime(10, 0)); });
    ASSERT_EQ(reception.SocketBind(), QString());
    QStringList taken;
    QObject::connect(&pump, &net::MessagePump::messageTaken, [&](const QString& m) { taken << m; });

    const QStringList messages = nettest::floodMessages(20000);
    const long long dropsBefore = nettest::udpCounter("RcvbufErrors");
    QProcess sender;
    sender.start(testenv::binDir() + "/kovcall-send",
                 {"--port", QString::number(reception.boundPort()), "--interval", "0.1"});
    ASSERT_TRUE(sender.waitForStarted());
    sender.write((messages.join('\n') + '\n').toUtf8());
    sender.closeWriteChannel();
    ASSERT_TRUE(waitUntil([&] { return sender.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().constData();
    const long long dropped = nettest::udpCounter("RcvbufErrors") - dropsBefore;
    QStringList framedSent;
    for (const QString& m : messages)
        if (nettest::framed(m))
            framedSent << m;
    // The reading thread has counted the kernel's drops once it has read what was delivered.
    EXPECT_TRUE(waitUntil([&] {
        return reception.kernelDropped() == dropped &&
               reception.queued() + reception.dropped() + dropped >= framedSent.size();
    }));
    const qsizetype queued = reception.queued();
    std::printf("[ flood    ] %lld of 20000 datagrams dropped by the kernel, %lld queued in "
                "%lld bytes, %lld beyond the queue's bound\n",
                dropped, qlonglong(queued), qlonglong(reception.queuedBytes()),
                reception.dropped());
    // Whatever the kernel delivered was stored up to the queue's bound, the rest counted, but
    // no call; unframed ones were dropped.
    qsizetype calls = 0;
    for (const QString& m : framedSent)
        calls += m.contains("^Call^");
    EXPECT_LE(queued, net::MessageReception::MaxQueuedMessages + calls);
    EXPECT_GE(queued + reception.dropped(), framedSent.size() - dropped);

    pump.start();
    while (reception.queued() > 0)
        pump.tick();
    EXPECT_GE(taken.filter("^Call^").size(), calls - dropped);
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
