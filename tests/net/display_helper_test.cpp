// The display's database helper (kovcall-query --batch) never outlives the display, however the
// display ends: also not when it is killed while the helper is blocked on a file that does not
// answer.
#include "platform/codepage.h"
#include "tests/jet/clinic_fixture.h"
#include "tests/net/display_support.h"
#include "tests/net/net_support.h"
#include "tests/support/test_env.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using nettest::waitUntil;

namespace {

// The first process named `name` whose parent is `parent`; 0 when there is none.
qint64 childNamed(qint64 parent, const QByteArray& name) {
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype open = text.indexOf('(');
        const qsizetype close = text.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (text.mid(open + 1, close - open - 1) == name && fields.value(1).toLongLong() == parent)
            return entry.toLongLong();
    }
    return 0;
}

} // namespace

TEST(DisplayHelper, NoneRemainsWhenTheDisplayIsKilledWhileItsHelperIsBlockedOnAFile) {
    if (const QString why = nettest::enterDisplayTest(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    testenv::Drives drives;
    QDir().mkpath(drives.path("c/dudaruvar/logfiles"));
    drives.write("c/dudaruvar/KovCall.ini",
                 platform::toCp949(QString::fromUtf8("[진료실설정]\r\n진료실2=1\r\n")));
    testclinic::writeSetupAndReservations(drives.path("c/Kov"));
    // Opening the day list blocks, as on a share that stopped answering.
    const QByteArray dayList = QFile::encodeName(
        drives.path("c/Kov/List" + QDate::currentDate().toString("yyyy") + ".mdb"));
    ASSERT_EQ(::mkfifo(dayList.constData(), 0600), 0);

    const QString logFile =
        drives.path("c/dudaruvar/logfiles/") + QDate::currentDate().toString("yyyyMMdd") + ".txt";
    nettest::DisplayProcess display;
    ASSERT_TRUE(display.start(logFile));
    const qint64 displayPid = display.pid();
    qint64 helper = 0;
    // The start-up read has reached the day list: its helper waits in the file's open for a
    // writer that never comes.
    ASSERT_TRUE(waitUntil(
        [&] {
            helper = childNamed(displayPid, "kovcall-query");
            QFile wchan(QString("/proc/%1/wchan").arg(helper));
            return helper > 0 && wchan.open(QIODevice::ReadOnly) &&
                   wchan.readAll().contains("wait_for_partner");
        },
        15000));

    ASSERT_EQ(::kill(pid_t(displayPid), SIGKILL), 0);
    const bool gone = waitUntil([&] { return !testenv::processRunning(helper); }, 10000);
    if (!gone) {
        // Not left behind by this test either way.
        ::kill(pid_t(helper), SIGKILL);
    }
    EXPECT_TRUE(gone) << "the helper " << helper << " outlived the display";
}
