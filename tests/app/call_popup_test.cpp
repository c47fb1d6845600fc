#include "app/frm_call.h"
#include "platform/codepage.h"
#include "screen/call_popup.h"
#include "screen/ticker.h"
#include "tests/support/test_env.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// The main window loaded from settings, without its start-up stage, ready for calls.
class CallPopupTest : public ::testing::Test {
protected:
    std::unique_ptr<FrmCall> display(const char* settings) {
        drives.write("c/dudaruvar/KovCall.ini", platform::toCp949(u(settings)));
        auto w = std::make_unique<FrmCall>();
        EXPECT_TRUE(w->load());
        w->Timer2->stop();
        w->Timer4->stop();
        w->Timer6->stop();
        w->show();
        return w;
    }
    void call(FrmCall& w, const char* name, const char* room) {
        w.Call.CallName = u(name);
        w.Call.CallRoom = u(room);
        w.CallPopupShow();
    }
    static QLabel* popupLabel(FrmCall& w, const char* name) {
        return w.callPopup()->popup()->findChild<QLabel*>(name);
    }
    static QLabel* panelLabel(FrmCall& w, const char* name) {
        return w.callPopup()->pnlCall()->findChild<QLabel*>(name);
    }
    testenv::Drives drives;
};

} // namespace

TEST_F(CallPopupTest, PopupShowsFourCharactersOfTheNameAndTheRoomNumber) {
    struct Case {
        const char* rooms;
        const char* name;
        const char* room;
        const char* shownName;
        const char* shownRoom;
    } cases[] = {
        {"[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n", "남궁민수호", "2", "남궁민수", "2"},
        {"[진료실설정]\r\n진료실2=1\r\n", "홍길동", "2", "홍길동", ""}, // one room: no number
        {"[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n", "", "", "", ""},
    };
    for (const auto& c : cases) {
        auto w = display(c.rooms);
        call(*w, c.name, c.room);
        auto* popup = w->callPopup()->popup();
        EXPECT_TRUE(popup->isVisible()) << c.name;
        EXPECT_EQ(popupLabel(*w, "lblCallNm")->text(), u(c.shownName));
        EXPECT_EQ(popupLabel(*w, "lblCallJin")->text(), u(c.shownRoom));
        EXPECT_EQ(popup->size(), QSize(500, 400));
        EXPECT_TRUE(w->Timer4->isActive());
        EXPECT_TRUE(w->Timer8->isActive()); // held off, then a new period
        // Right-aligned labels that size themselves keep their right edge.
        EXPECT_EQ(popupLabel(*w, "lblCallNm")->geometry().right(), 185 + 151 - 1);
        w->Timer4->stop();
        w.reset();
        drives.write("c/dudaruvar/KovCall.ini", {});
    }
}

TEST_F(CallPopupTest, OverTheTickerThePanelTakesTheTickersPlaceUntilTimer4) {
    auto w =
        display("[호출화면보일부분설정]\r\n호출화면보일부분0=False\r\n호출화면보일부분1=True\r\n"
                "[전환시간설정]\r\n화면대기=1\r\n[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n");
    auto* ticker = w->findChild<screen::Ticker*>("pnlHosInfo");
    const QRect tickerRect = ticker->geometry();
    w->Timer3->stop();
    call(*w, "홍길동", "2");
    QWidget* panel = w->callPopup()->pnlCall();
    EXPECT_FALSE(ticker->isVisible());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), QRect(tickerRect.x(), tickerRect.y(), tickerRect.width(), 45));
    EXPECT_EQ(panelLabel(*w, "lblCallNm")->text(), u("홍길동"));
    EXPECT_EQ(panelLabel(*w, "lblCallJin")->text(), "2");
    auto* pic = panel->findChild<QLabel*>("picCall");
    EXPECT_EQ(pic->geometry(), QRect((tickerRect.width() - 463) / 2, (45 - 43) / 2, 463, 43));
    EXPECT_FALSE(w->callPopup()->popup()->isVisible());

    // Timer4's end gives the ticker back and restarts the pump.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Timer4->isActive(); }, 3000));
    EXPECT_TRUE(ticker->isVisible());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(w->Timer3->isActive());
}

TEST_F(CallPopupTest, NotShownTheCallOnlyGoesOn) {
    auto w =
        display("[호출화면보일부분설정]\r\n호출화면보일부분0=False\r\n호출화면보일부분2=True\r\n");
    w->Timer3->start();
    call(*w, "홍길동", "2");
    EXPECT_FALSE(w->callPopup()->popup()->isVisible());
    EXPECT_FALSE(w->callPopup()->pnlCall()->isVisible());
    EXPECT_FALSE(w->Timer4->isActive());
    EXPECT_TRUE(w->Timer3->isActive()); // the pump is not paused
}

TEST_F(CallPopupTest, RoomNameModeShowsTheRoomsName) {
    auto w = display(
        "[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n진료실명칭변경=1\r\n진료실명칭설정1=True\r\n"
        "진료실명칭호출실2=4\r\n");
    call(*w, "홍길동", "2");
    EXPECT_EQ(popupLabel(*w, "lblCallNm")->text(), u("홍길동"));
    EXPECT_EQ(popupLabel(*w, "lblCallJin")->text(), "");
    EXPECT_EQ(popupLabel(*w, "lblCallSil")->text(), u("주사실"));
    EXPECT_TRUE(popupLabel(*w, "lblCallSil")->isVisible());
    EXPECT_EQ(panelLabel(*w, "lblCallSil")->text(), u("주사실"));
}

TEST_F(CallPopupTest, TheVoiceCallRoomChoosesPicturesAndRoomLabelsAtStart) {
    {
        auto w = display("[음성호출설정]\r\n음성호출실=5\r\n"); // 진료실1
        EXPECT_TRUE(popupLabel(*w, "lblCallSil")->isHidden());
        EXPECT_TRUE(panelLabel(*w, "lblCallSil")->isHidden());
    }
    drives.write("c/dudaruvar/KovCall.ini", {});
    auto w = display(
        "[음성호출설정]\r\n음성호출실=4\r\n[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n"); // 주사실
    EXPECT_FALSE(popupLabel(*w, "lblCallSil")->isHidden());
    EXPECT_EQ(popupLabel(*w, "lblCallSil")->text(), u("주사실"));
    call(*w, "홍길동", "2");
    EXPECT_EQ(popupLabel(*w, "lblCallJin")->text(), "2");
    EXPECT_EQ(popupLabel(*w, "lblCallSil")->text(), u("주사실"));
}
