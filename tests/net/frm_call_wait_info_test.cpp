// The number waiting and the estimated wait on the main window, kept by the messages of its
// socket and by the lists it draws.
#include "app/list_read_controller.h"
#include "app/main_window.h"
#include "app/message_effects.h"
#include "app/wait_figures.h"
#include "config/kovcall.h"
#include "platform/codepage.h"
#include "screen/wait_info.h"
#include "tests/net/net_support.h"
#include "tests/support/test_env.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <memory>

using nettest::waitUntil;

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Rooms 1 and 2 on template 1, the number waiting shown unless the test says otherwise.
class WaitInfoWindow : public testing::Test {
protected:
    testenv::Drives drives;
    std::unique_ptr<app::MainWindow> frm;

    void TearDown() override {
        frm.reset();
        KovCall::IniPath.clear();
    }
    void load(const char* shown = "1") {
        drives.write("c/dudaruvar/KovCall.ini",
                     platform::toCp949(u("[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n"
                                         "[전환시간설정]\r\n화면대기=1\r\n"
                                         "[호출화면보일부분설정]\r\n호출화면보일부분2=True\r\n"
                                         "[대기정보설정]\r\n표시=") +
                                       shown + "\r\n"));
        frm = std::make_unique<app::MainWindow>(nullptr, 0);
        ASSERT_TRUE(frm->load());
        // The lists come from the messages alone.
        frm->listReads()->holdPeriodicRead();
    }
    void send(const char* message) {
        nettest::sendDatagrams(frm->messageReception()->boundPort(),
                               {platform::toCp949(u(message))});
    }
    QLabel* label(int panel) const { return frm->waitInfo()->lblWait(panel); }
    QString text(int panel) const { return label(panel)->text(); }
    QJsonObject statusOf(int panel) const {
        for (const QJsonValue& v : frm->status().json().value("panels").toArray())
            if (v.toObject().value("panel").toInt() == panel)
                return v.toObject();
        return {};
    }
    // Room 1's list as a read of the day list leaves it: three waiting, one held.
    void readRoom1() {
        const char* states[] = {"1", "2", "1", "8"};
        int row = 0;
        for (const char* s : states) {
            ++row;
            frm->waitingTables()[0].writeRow(
                row, waiting::Patient{u("환자"), QString("R%1").arg(row), "1", "1",
                                      QString("08%1000").arg(row), s});
        }
        frm->messageEffects()->drawList(0, 1, "Ins1");
    }
};

} // namespace

TEST_F(WaitInfoWindow, CountsTheRoomsWaitingAtEveryReadAndMessage) {
    load();
    ASSERT_FALSE(label(1)->isHidden());
    ASSERT_FALSE(label(2)->isHidden());
    EXPECT_EQ(text(1), u("대기 0명"));

    // A held patient is listed but does not wait for a call.
    readRoom1();
    EXPECT_EQ(text(1), u("대기 3명"));

    send("<1^Ins1^123^홍길동^1^1^093015^1>");
    ASSERT_TRUE(waitUntil([&] { return text(1) == u("대기 4명"); })) << text(1).toStdString();
    // Moved to room 2: one less here, one more there.
    send("<2^Ins1^123^홍길동^1^2^093015^1>");
    ASSERT_TRUE(waitUntil([&] { return text(2) == u("대기 1명"); })) << text(2).toStdString();
    EXPECT_EQ(text(1), u("대기 3명"));
    send("<1^Call^R1^환자^1^0-1^081000^1|>");
    ASSERT_TRUE(waitUntil([&] { return text(1) == u("대기 2명"); })) << text(1).toStdString();
    send("<2^Del^123^홍길동^1^2^093015^1>");
    ASSERT_TRUE(waitUntil([&] { return text(2) == u("대기 0명"); })) << text(2).toStdString();
    EXPECT_EQ(statusOf(1).value("waiting").toInt(), 2);
    EXPECT_EQ(statusOf(2).value("waiting").toInt(), 0);
}

// A room that called at 10 and 5 minutes ago calls again: its pace is 5 minutes.
TEST_F(WaitInfoWindow, ShowsTheEstimateFromTheThirdCallOn) {
    load();
    readRoom1();
    const QDateTime now = QDateTime::currentDateTime();
    if (now.time() < QTime(0, 11))
        GTEST_SKIP() << "the earlier calls would be yesterday's";
    frm->waitFigures()->callPace().recordCall(0, now.addSecs(-600));
    frm->waitFigures()->callPace().recordCall(0, now.addSecs(-300));
    send("<1^Call^R1^환자^1^0-1^081000^1|>");
    // Two waiting (R3, R4) at 5 minutes each.
    ASSERT_TRUE(waitUntil([&] { return text(1) == u("대기 2명\n약 10분"); }))
        << text(1).toStdString();
    EXPECT_NEAR(statusOf(1).value("paceMinutes").toDouble(), 5, 0.15);
    EXPECT_EQ(statusOf(1).value("estimateMinutes").toInt(), 10);
    // Room 2 has not called: its count alone.
    EXPECT_EQ(text(2), u("대기 0명"));
    EXPECT_TRUE(statusOf(2).value("estimateMinutes").isNull());

    send("<1^Ins1^124^김영희^1^1^093500^1>");
    ASSERT_TRUE(waitUntil([&] { return text(1) == u("대기 3명\n약 15분"); }))
        << text(1).toStdString();
}

TEST_F(WaitInfoWindow, OffTheScreenIsAsBefore) {
    load("0");
    readRoom1();
    for (int p = 1; p <= 8; ++p)
        EXPECT_TRUE(label(p)->isHidden()) << p;
    EXPECT_EQ(text(1), "");
    // Installers still see it.
    EXPECT_EQ(statusOf(1).value("waiting").toInt(), 3);
}
