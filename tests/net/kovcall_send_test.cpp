/*
 * Runs the kovcall-send program as a child process and checks what reaches a UDP socket bound to a
 * free local port. run() puts that port first in the arguments, feeds standard input, and returns
 * the exit code and standard error. receivedCount() then waits for the datagrams and requires
 * their exact number. The cases cover arguments and input lines becoming one CP949 datagram each,
 * host names, and the exit codes and messages of settings that cannot be used.
 */
#include "platform/codepage.h"
#include "tests/net/net_support.h"
#include "tests/support/test_env.h"

#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>
#include <gtest/gtest.h>

using nettest::waitUntil;

namespace {

// What the child left behind: its exit code and its standard error read as UTF-8, which the
// failure cases search for their message.
struct Outcome {
    int exitCode = -1;
    QString errors;
};

// A receiver on a port of its own, standing in for the display.
class Sender : public testing::Test {
protected:
    // Bound to port 0, so the system chooses a free port, and run() passes it on as --port.
    QUdpSocket receiver;
    QList<QByteArray> received;

    void SetUp() override {
        ASSERT_TRUE(receiver.bind(QHostAddress::LocalHost, 0));
        // Each readyRead drains every pending datagram, since one signal can stand for more than
        // one datagram.
        QObject::connect(&receiver, &QUdpSocket::readyRead, [this] {
            while (receiver.hasPendingDatagrams())
                received << receiver.receiveDatagram().data();
        });
    }

    // The port goes in front so it is still read as an option when args hold a "--". The failure
    // cases pass withPort false, so their own --port, or none, is the only one.
    Outcome run(QStringList args, const QByteArray& input = {}, bool withPort = true) {
        if (withPort)
            args = QStringList{"--port", QString::number(receiver.localPort())} + args;
        QProcess p;
        p.start(testenv::binDir() + "/kovcall-send", args);
        p.write(input);
        // Closing the write channel gives the child the end of its input even when input is empty,
        // so a sender reading standard input can finish.
        p.closeWriteChannel();
        waitUntil([&] { return p.state() == QProcess::NotRunning; }, 30000);
        return Outcome{p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    }
    // Waits up to 5 seconds for at least n datagrams, then requires exactly n, so a surplus
    // datagram also fails.
    bool receivedCount(qsizetype n) {
        return waitUntil([&] { return received.size() >= n; }, 5000) && received.size() == n;
    }
};

} // namespace

// "--" ends the options, so "-<not an option>" is sent as a message. The three datagrams arrive in
// argument order.
TEST_F(Sender, SendsEachArgumentAsOneCp949Datagram) {
    const QString call = QString::fromUtf8("<1^Call^123^홍길동^1^0-2^093015^1|>");
    const Outcome r = run({call, "<1^List>", "--", "-<not an option>"});
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    ASSERT_TRUE(receivedCount(3));
    EXPECT_EQ(received[0], platform::toCp949(call));
    // QString counts each Korean syllable as one character, but CP949 gives each two bytes, so
    // three syllables add three bytes to the length.
    EXPECT_EQ(received[0].size(), call.size() + 3); // each of the three syllables takes two bytes
    EXPECT_EQ(received[1], "<1^List>");
    EXPECT_EQ(received[2], "-<not an option>");
}

// The input mixes a CRLF end, an empty line, an LF end and a last line with no end. Four datagrams
// come out, with the CR stripped along with the LF.
TEST_F(Sender, SendsEachLineOfStandardInputWithoutItsLineEnd) {
    const Outcome r =
        run({"--interval", "5"},
            QString::fromUtf8("<1^Ins1^1^가^1^2^090000^1>\r\n\n<1^List>\n<last>").toUtf8());
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    ASSERT_TRUE(receivedCount(4));
    EXPECT_EQ(received[0], platform::toCp949(QString::fromUtf8("<1^Ins1^1^가^1^2^090000^1>")));
    EXPECT_EQ(received[1], ""); // an empty line is an empty datagram, as a sender might send
    EXPECT_EQ(received[2], "<1^List>");
    EXPECT_EQ(received[3], "<last>");
}

TEST_F(Sender, ResolvesHostNames) {
    const Outcome r = run({"--host", "localhost", "<1^List>"});
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(receivedCount(1));
}

// Usage errors (port, interval, unknown option) exit with 2, and a host that cannot be resolved
// exits with 1. withPort is false so each case's own --port is the only one.
TEST_F(Sender, FailsClearlyWhereItCannotSend) {
    struct Case {
        QStringList args;
        int exitCode;
        const char* says;
    };
    // 70,002 characters, more than a UDP datagram can carry (under 65,536 bytes).
    const QString tooLong = "<" + QString(70000, 'x') + ">";
    for (const Case& c : {
             Case{{"--host", "no-such-host.invalid", "<1^List>"}, 1, "cannot resolve host"},
             Case{{"--port", "0", "<1^List>"}, 2, "bad port"},
             Case{{"--port", "70000", "<1^List>"}, 2, "bad port"},
             Case{{"--port", "x", "<1^List>"}, 2, "bad port"},
             Case{{"--interval", "-1", "<1^List>"}, 2, "bad interval"},
             Case{{"--bogus", "<1^List>"}, 2, "bogus"},
         }) {
        const Outcome r = run(c.args, {}, false);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.errors.contains(c.says)) << r.errors.toStdString();
    }
    // A message too long for one datagram fails; the others still go.
    const Outcome r = run({"<1^a>", tooLong, "<1^b>"});
    // Exit code 1 even though messages 1 and 3 went out. The error counts messages from 1.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.errors.contains("message 2 not sent")) << r.errors.toStdString();
    // The exact count of two shows that no part of the long message arrived.
    ASSERT_TRUE(receivedCount(2));
    EXPECT_EQ(received, (QList<QByteArray>{"<1^a>", "<1^b>"}));
}
