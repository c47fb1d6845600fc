/*
 * Tests the main window inside the test process, fed CP949 datagrams on a port of its own. The
 * fixture writes an ini with room 2 before each test, builds and loads the window on demand, and
 * sends to whatever port the reception bound. The tests check several behaviours. Inserts and
 * calls reach the waiting table and the last call. A delete empties a current-patient box only for
 * its own patient. A call holds later messages until its hold ends. A taken port is told once. A
 * masked name is logged as received but announced whole.
 */
#include "app/call_presenter.h"
#include "app/main_window.h"
#include "app/startup_sequence.h"
#include "config/kovcall.h"
#include "platform/codepage.h"
#include "screen/call_popup.h"
#include "screen/room_panels.h"
#include "tests/net/net_support.h"
#include "tests/support/test_env.h"
#include "voice/announcer.h"
#include "voice/syllable_table.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QMessageBox>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <memory>

using nettest::waitUntil;

namespace {

// The main window on a message port of its own, loaded on a clinic with one room, 2, whose
// current-patient box shows the patient in consultation.
class MainWindow : public testing::Test {
protected:
    testenv::Drives drives;
    std::unique_ptr<app::MainWindow> frm;

    void SetUp() override {
        drives.write("c/dudaruvar/KovCall.ini",
                     platform::toCp949(QString::fromUtf8("[진료실설정]\r\n진료실2=1\r\n"
                                                         "[보여질대기자명칭설정]\r\n"
                                                         "보여질대기자명칭0=True\r\n"
                                                         "[전환시간설정]\r\n화면대기=3\r\n")));
    }
    void TearDown() override {
        // The window is destroyed first, then KovCall::IniPath is emptied, so the next test starts
        // without this one's path.
        frm.reset();
        KovCall::IniPath.clear();
    }
    void load(quint16 port = 0) {
        // Port 0 leaves the choice of port to the reception; boundPort() tells which one it got.
        frm = std::make_unique<app::MainWindow>(nullptr, port);
        ASSERT_TRUE(frm->load());
    }
    void send(const char* message) {
        // Messages are written in UTF-8 here and turned into CP949, the bytes the display
        // receives.
        nettest::sendDatagrams(frm->messageReception()->boundPort(),
                               {platform::toCp949(QString::fromUtf8(message))});
    }
    // findByCode gives a row number, 0 when the code is absent from the first waiting table.
    bool listed(const char* code) { return frm->waitingTables()[0].findByCode(code) != 0; }
};

} // namespace

TEST_F(MainWindow, AppliesMessagesFromItsSocketAndKeepsTheCall) {
    load();
    ASSERT_NE(frm->messageReception()->boundPort(), 0);
    // The start-up window's lblMyIp label must show the address the reception reports as local.
    auto* address = frm->startup()->window()->findChild<QLabel*>("lblMyIp");
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->text(), net::MessageReception::localAddress());

    send("<1^Ins1^123^홍길동^1^2^093015^1>");
    ASSERT_TRUE(waitUntil([&] { return listed("123"); }));
    EXPECT_EQ(frm->waitingTables()[0].cell(1, waiting::Room), "2");

    // The room field "0-2" of a call ends up as CallRoom "2".
    send("<1^Call^123^홍길동^1^0-2^093015^1|>");
    ASSERT_TRUE(waitUntil([&] { return !listed("123"); }));
    EXPECT_EQ(frm->lastCall().CallName, QString::fromUtf8("홍길동"));
    EXPECT_EQ(frm->lastCall().CallRoom, "2");
}

TEST_F(MainWindow, EmptiesACurrentPatientBoxOnlyWhenItShowsTheLeavingPatient) {
    load();
    QLabel* box = frm->roomPanels()->pnlNm(2);
    send("<1^Ins1^1^홍길동^1^2^090000^1>");
    send("<1^Ins1^2^김영희^1^2^090001^1>");
    ASSERT_TRUE(waitUntil([&] { return listed("2"); }));

    // The box is set by hand: deleting patient 1 must leave 김영희 there, and only deleting patient 2
    // empties it.
    box->setText(QString::fromUtf8("김영희"));
    send("<1^Del^1^홍길동^1^2^090000^1>");
    ASSERT_TRUE(waitUntil([&] { return !listed("1"); }));
    EXPECT_EQ(box->text(), QString::fromUtf8("김영희"));

    send("<1^Del^2^김영희^1^2^090001^1>");
    ASSERT_TRUE(waitUntil([&] { return !listed("2"); }));
    EXPECT_EQ(box->text(), "");
}

TEST_F(MainWindow, HoldsMessagesWhileTheCallPopupTimerRunsAndGoesOnAfterIt) {
    load();
    // Stands in for the popup of the call, which holds the messages (here 3 seconds).
    QObject::connect(frm->messageInterpreter(), &net::MessageInterpreter::drawRoomList,
                     [this](int, int, const QString& mode) {
                         if (mode == "Call")
                             frm->callPresenter()->holdMessages();
                     });
    // Messages sent during the start-up hold would be queued as well, so sending waits until that
    // hold is over.
    ASSERT_TRUE(waitUntil([&] { return !frm->callPresenter()->holding(); })); // the start-up period
    send("<1^Ins1^1^홍길동^1^2^090000^1>");
    send("<1^Call^1^홍길동^1^0-2^090000^1|>");
    ASSERT_TRUE(waitUntil([&] { return frm->callPresenter()->holding(); }));
    send("<1^Ins1^2^김영희^1^2^090001^1>");
    // While the hold lasts, the insert of patient 2 stays in the reception queue and is not
    // listed.
    ASSERT_TRUE(waitUntil([&] { return frm->messageReception()->queued() == 1; }));
    ASSERT_TRUE(frm->callPresenter()->holding());
    EXPECT_FALSE(listed("2"));
    EXPECT_TRUE(frm->messagePump()->paused());

    // Once the hold ends, the pump goes on and the queued insert is applied.
    ASSERT_TRUE(waitUntil([&] { return listed("2"); }));
    EXPECT_FALSE(frm->callPresenter()->holding());
}

TEST_F(MainWindow, ToldOnceWhenThePortIsTakenAndWorksOn) {
    QUdpSocket holder;
    // Bound without sharing, so the window's bind to the same port fails.
    ASSERT_TRUE(holder.bind(QHostAddress::Any, 0, QAbstractSocket::DontShareAddress));
    // The message does not hold up the start: the display goes on behind it.
    auto boxes = [&] {
        QStringList texts;
        // Only visible boxes named "SocketBindError" are counted.
        for (auto* box : frm->findChildren<QMessageBox*>("SocketBindError"))
            if (box->isVisible())
                texts << box->text();
        return texts;
    };
    load(holder.localPort());
    EXPECT_EQ(boxes().size(), 1);
    EXPECT_FALSE(boxes().value(0).isEmpty());
    EXPECT_TRUE(frm->messageReception()->SocketBound);

    // The lists go on; no second box comes.
    waitUntil([&] { return frm->messagePump()->started(); }, 3000);
    EXPECT_TRUE(frm->messagePump()->started());
    // Loading again must not bring a second box.
    EXPECT_TRUE(frm->load());
    EXPECT_EQ(boxes().size(), 1);
}

TEST_F(MainWindow, AMaskedNameIsLoggedAsReceivedAndAnnouncedWhole) {
    // This ini turns on name masking and sets voice calls to False for 0 and True for 1.
    drives.write("c/dudaruvar/KovCall.ini",
                 platform::toCp949(QString::fromUtf8(
                     "[진료실설정]\r\n진료실2=1\r\n[개인정보보호설정]\r\n이름가림=1\r\n"
                     "[음성호출설정]\r\n음성호출사용여부0=False\r\n음성호출사용여부1=True\r\n")));
    QDir().mkpath(drives.path("c/dudaruvar/logfiles"));
    load();
    // The name field "A12-홍길동(재진)" is shown as "홍*동" in row 1 of room 2, label 201.
    const char* insert = "<1^Ins1^123^A12-홍길동(재진)^1^2^093015^1>";
    const char* call = "<1^Call^123^A12-홍길동(재진)^1^0-2^093015^1|>";
    send(insert);
    ASSERT_TRUE(waitUntil([&] { return listed("123"); }));
    EXPECT_EQ(frm->roomPanels()->lblNm(201)->text(), QString::fromUtf8("홍*동"));
    send(call);
    ASSERT_TRUE(waitUntil([&] { return !listed("123"); }));
    // A nonzero second sound id means the announcement has been composed.
    ASSERT_TRUE(waitUntil([&] { return frm->announcer()->SoundIds[1] != 0; }));
    auto* popupName = frm->callPopup()->popup()->findChild<QLabel*>("lblCallNm");
    EXPECT_EQ(popupName->text(), QString::fromUtf8("홍*동"));

    // The announcement speaks every syllable of the name.
    const auto& ids = frm->announcer()->SoundIds;
    // Ids 2 to 4 are the three syllables of the unmasked name, and the whole list equals what
    // composing "홍길동" for room 2 gives.
    EXPECT_EQ(ids[2], WaveRes::SyllableFind(QString::fromUtf8("홍")));
    EXPECT_EQ(ids[3], WaveRes::SyllableFind(QString::fromUtf8("길")));
    EXPECT_EQ(ids[4], WaveRes::SyllableFind(QString::fromUtf8("동")));
    EXPECT_EQ(ids, voice::CallVoiceCompose(QString::fromUtf8("홍길동"), "2",
                                           voice::CallVoiceSettingsOf(frm->settings(), "2"))
                       .SoundIds);

    // The daily log holds both messages as they were received.
    const QString log =
        "c/dudaruvar/logfiles/" + QDate::currentDate().toString("yyyyMMdd") + ".txt";
    // Exactly two lines, each ending in two spaces and the CP949 bytes as sent, prefix, suffix and
    // unmasked name included.
    const QList<QByteArray> lines = nettest::logLines(drives.read(log));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith("  " + platform::toCp949(QString::fromUtf8(insert))));
    EXPECT_TRUE(lines[1].endsWith("  " + platform::toCp949(QString::fromUtf8(call))));
}
