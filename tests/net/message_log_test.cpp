/*
 * Tests MessageLog, which turns a datagram's bytes and the text decoded from them into one CP949
 * line with escapes, then appends that line to a day file in a log folder. The parameterised and
 * random tests check the line text alone. The file tests use a clock that reads the fixture's
 * `now`, so each test moves time by assigning it. Lines that cannot be written are kept and
 * written first on a later call.
 */
#include "net/message_log.h"
#include "net/message_reception.h"
#include "platform/codepage.h"
#include "tests/net/net_support.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

using net::MessageLog;

namespace {

// Turns a UTF-8 literal into the CP949 bytes a sender would put on the wire.
QByteArray cp949(const char* utf8) {
    return platform::toCp949(QString::fromUtf8(utf8));
}

// Logs datagrams the way reception does: bytes and the text decoded from them.
void logDatagram(MessageLog& log, const QByteArray& bytes) {
    log.write(bytes, net::MessageReception::textOf(bytes));
}

QDateTime at(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

struct Escape {
    const char* what;
    QByteArray datagram;
    QByteArray logged;
};

// Lets gtest print a failing case by its description instead of by its raw bytes.
void PrintTo(const Escape& e, std::ostream* os) {
    *os << e.what;
}

class LogTextTest : public testing::TestWithParam<Escape> {};

} // namespace

TEST_P(LogTextTest, KeepsOneMessageOnOneLineInCp949) {
    const Escape& e = GetParam();
    EXPECT_EQ(MessageLog::lineText(e.datagram, net::MessageReception::textOf(e.datagram)),
              e.logged);
}

// Each case pairs a datagram with the bytes expected in the log. CR, LF, tab and backslash get
// letter escapes, and other unprintable or non-CP949 bytes become \x with two uppercase hex
// digits; a lead byte that is not followed by a valid second byte is escaped alone, and what
// follows it is kept.
INSTANTIATE_TEST_SUITE_P(
    Forms, LogTextTest,
    testing::Values(
        Escape{"Korean text as received", cp949("<1^Ins1^123^홍길동^1^2^093015^1>"),
               cp949("<1^Ins1^123^홍길동^1^2^093015^1>")},
        Escape{"line breaks", QByteArray("<1^a\r\nb\n>"), QByteArray("<1^a\\r\\nb\\n>")},
        Escape{"tab and backslash", QByteArray("<a\tb\\c>"), QByteArray("<a\\tb\\\\c>")},
        Escape{"other control bytes", QByteArray("<\x01\x1b\x7f>", 5),
               QByteArray("<\\x01\\x1B\\x7F>")},
        Escape{"a zero byte", QByteArray("<a\0b>", 5), QByteArray("<a\\x00b>")},
        Escape{"bytes that are no CP949", QByteArray("<\xff\x80>"), QByteArray("<\\xFF\\x80>")},
        Escape{"a lead byte without its second byte", QByteArray("<\xb0>"), QByteArray("<\\xB0>")},
        Escape{"a lead byte before a byte that cannot follow it", QByteArray("<\xb0\x20>"),
               QByteArray("<\\xB0 >")}),
    [](const testing::TestParamInfo<Escape>& p) {
        QString n = QString::fromUtf8(p.param.what);
        // Runs of characters other than letters and digits become one underscore, so "tab and
        // backslash" names the case tab_and_backslash.
        n.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
        return n.toStdString();
    });

TEST(MessageLogText, GivesBackTheExactBytesOfAnyDatagramAsValidCp949) {
    // A fixed seed makes the 3000 random datagrams the same on every run.
    QRandomGenerator random(6);
    for (int n = 0; n < 3000; ++n) {
        QByteArray bytes(random.bounded(1, 40), '\0');
        for (char& b : bytes)
            b = char(random.bounded(256));
        const QByteArray logged = MessageLog::lineText(bytes, net::MessageReception::textOf(bytes));
        // On failure the hex of the datagram is printed so the case can be reproduced.
        ASSERT_EQ(nettest::unescapeLogText(logged), bytes) << bytes.toHex().constData();
        ASSERT_FALSE(logged.contains('\r') || logged.contains('\n')) << bytes.toHex().constData();
        ASSERT_FALSE(platform::fromCp949(logged).contains(QChar(0xFFFD)))
            << bytes.toHex().constData();
    }
}

class MessageLogFiles : public testing::Test {
protected:
    testenv::Drives drives;
    QDateTime now = at(2026, 12, 11, 9, 5, 3);
    // The lambda captures this, so every write sees the current value of now.
    MessageLog log{[this] { return now; }};

    void makeLogFolder(const char* spelling = "c/dudaruvar/logfiles") {
        QDir().mkpath(drives.path(spelling));
    }
    QByteArray day(const char* name, const char* folder = "c/dudaruvar/logfiles") {
        return drives.read(QString(folder) + '/' + name);
    }
};

TEST_F(MessageLogFiles, WritesTheTimeTwoSpacesAndTheMessageEndedByCrLf) {
    makeLogFolder();
    logDatagram(log, cp949("<1^Ins1^123^홍길동^1^2^093015^1>"));
    // The day file is named yyyyMMdd.txt, here 20261211.txt.
    EXPECT_EQ(day("20261211.txt"), cp949("09:05:03  <1^Ins1^123^홍길동^1^2^093015^1>\r\n"));
}

TEST_F(MessageLogFiles, AppendsToTheDaysFileAndStartsANewOneAtMidnight) {
    makeLogFolder();
    drives.write("c/dudaruvar/logfiles/20261211.txt", "08:00:00  <earlier>\r\n");
    now = at(2026, 12, 11, 23, 59, 59);
    logDatagram(log, "<1^List>");
    now = at(2026, 12, 12, 0, 0, 0);
    logDatagram(log, "<2^List>");
    // 23:59:59 is appended after the existing line, and the write at 00:00:00 opens 20261212.txt.
    EXPECT_EQ(day("20261211.txt"), "08:00:00  <earlier>\r\n23:59:59  <1^List>\r\n");
    EXPECT_EQ(day("20261212.txt"), "00:00:00  <2^List>\r\n");
}

TEST_F(MessageLogFiles, LogsOnlyWhileTheFolderExistsAndNeverMakesIt) {
    logDatagram(log, "<1^List>");
    EXPECT_FALSE(QDir(drives.path("c/dudaruvar/logfiles")).exists());
    EXPECT_FALSE(QDir(drives.path("c/dudaruvar")).exists());

    // Made by hand in another spelling, as on Windows the same folder.
    makeLogFolder("c/DudAruvAR/LogFiles");
    logDatagram(log, "<2^List>");
    EXPECT_EQ(day("20261211.txt", "c/DudAruvAR/LogFiles"), "09:05:03  <2^List>\r\n");

    // After removal the next write must not recreate the folder.
    ASSERT_TRUE(QDir(drives.path("c/DudAruvAR/LogFiles")).removeRecursively());
    logDatagram(log, "<3^List>");
    EXPECT_FALSE(QDir(drives.path("c/DudAruvAR/LogFiles")).exists());
}

TEST_F(MessageLogFiles, KeepsLinesItCouldNotWriteAndWritesThemFirstWhenItCan) {
    makeLogFolder();
    // Something in the way of the file: it cannot be opened for appending.
    QDir().mkpath(drives.path("c/dudaruvar/logfiles/20261211.txt"));
    logDatagram(log, "<1^List>");
    now = now.addSecs(1);
    logDatagram(log, "<2^List>");
    // Both lines stay waiting because the day file is a directory here.
    EXPECT_EQ(log.waitingLines(), 2u);

    ASSERT_TRUE(QDir(drives.path("c/dudaruvar/logfiles/20261211.txt")).removeRecursively());
    // The next day: the waiting lines go to the 20261211 file with their own times before the new
    // line goes to 20261212.
    now = at(2026, 12, 12, 0, 0, 1);
    logDatagram(log, "<3^List>");
    EXPECT_EQ(day("20261211.txt"), "09:05:03  <1^List>\r\n09:05:04  <2^List>\r\n");
    EXPECT_EQ(day("20261212.txt"), "00:00:01  <3^List>\r\n");
    EXPECT_EQ(log.waitingLines(), 0u);
}
