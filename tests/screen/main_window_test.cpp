/*
 * Checks the main window loaded from a two-room settings file under template 3. It covers where
 * captions, the ticker and the mode button stand, which background is shown, and how a mode switch
 * and the timed background change move between pictures. It also covers how a waiting table and a
 * call message reach a room's panel labels. Each test builds its own window on drives prepared by
 * the fixture. The fixture writes the settings in code page 949, plus single-colour pictures whose
 * colour identifies which background is on screen.
 */
#include "app/call_presenter.h"
#include "app/main_window.h"
#include "app/message_effects.h"
#include "app/screen_modes.h"
#include "config/kovcall.h"
#include "platform/codepage.h"
#include "screen/background.h"
#include "screen/room_panels.h"
#include "screen/ticker.h"
#include "screen/units.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <gtest/gtest.h>

using screen::px;
using screen::pxRect;

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        drives.write("c/DudAruvAR/KovCall.ini",
                     platform::toCp949(u("[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n"
                                         "[템플릿설정]\r\n템플릿번호=3\r\n"
                                         "[대기환자표시]\r\n접수시간=1\r\n"
                                         "[전환시간설정]\r\n배경전환=2\r\n"
                                         "[보여질진료실명칭설정]\r\n진료실명0=True\r\n"
                                         "[보여질대기자명칭설정]\r\n보여질대기자명칭0=True\r\n"
                                         "[안내멘트설정]\r\n안내멘트=접수 순서대로 모십니다\r\n")));
        // Each picture is one flat colour, so a single pixel tells which one is shown. The channel
        // picture is 600 x 400, smaller than the design, to check drawing without stretching; both
        // are stored as PNG data under .gif names.
        picture("bg2_3_bar.gif", QColor(20, 60, 90));
        picture("bg2_3_channel.gif", QColor(90, 60, 20), {600, 400});
    }
    void picture(const QString& name, QColor colour, QSize size = {1024, 768}) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = drives.path("c/DudAruvAR/background/" + name);
        QDir().mkpath(QFileInfo(path).path());
        img.save(path, "PNG");
    }
    template <class T> T* find(app::MainWindow& w, const QString& name) {
        return w.findChild<T*>(name);
    }
    // Reads pixel 5, 5 of the background label's picture. A missing picture gives an invalid
    // QColor, so the colour checks fail instead of reading an empty pixmap.
    static QColor backgroundColour(app::MainWindow& w) {
        auto* img = w.findChild<QLabel*>("ImgBack");
        return img->pixmap().isNull() ? QColor() : QColor(img->pixmap().toImage().pixel(5, 5));
    }
    testenv::Drives drives;
};

} // namespace

TEST_F(MainWindowTest, LoadArrangesCaptionsTickerAndBackground) {
    app::MainWindow w;
    ASSERT_TRUE(w.load());
    auto* caption2 = find<QLabel>(w, "lblJin2");
    EXPECT_FALSE(caption2->isHidden());
    EXPECT_EQ(caption2->pos(), QPoint(px(1845), px(700)));
    EXPECT_EQ(caption2->text(), u("2진료실"));
    EXPECT_FALSE(find<QLabel>(w, "lblNo210")->isHidden());
    // Room 3 is not set in the settings, so its caption stays hidden.
    EXPECT_TRUE(find<QLabel>(w, "lblJin3")->isHidden());

    auto* ticker = find<screen::Ticker>(w, "pnlHosInfo");
    EXPECT_EQ(ticker->caption(), u("접수 순서대로 모십니다"));
    EXPECT_EQ(ticker->geometry(), pxRect(2100, 10100, 11190, 800));
    EXPECT_EQ(find<QPushButton>(w, "cmdMnuView")->text(), u("채널변경"));
    EXPECT_EQ(w.background()->currentName(), "bg2_3_bar");
    EXPECT_EQ(backgroundColour(w), QColor(20, 60, 90));
    EXPECT_EQ(w.background()->limit(), 12);
}

TEST_F(MainWindowTest, ModeSwitchMovesTheTickerAndChangesTheBackground) {
    app::MainWindow w;
    ASSERT_TRUE(w.load());
    auto* ticker = find<screen::Ticker>(w, "pnlHosInfo");
    w.screenModes()->switchMode();
    EXPECT_EQ(ticker->geometry(), pxRect(8950, 9800, 5900, 800));
    EXPECT_EQ(ticker->caption(), u("접수 순서대로 모십니다"));
    EXPECT_EQ(ticker->font().pointSizeF(), 28);
    EXPECT_EQ(find<QPushButton>(w, "cmdMnuView")->text(), u("멘트보기"));
    EXPECT_EQ(w.background()->currentName(), "bg2_3_channel");
    EXPECT_EQ(backgroundColour(w), QColor(90, 60, 20));
    // A smaller picture is drawn at its own size from the top left corner, not stretched.
    const QImage shown = find<QLabel>(w, "ImgBack")->grab().toImage();
    // 599, 399 is the last pixel inside the 600 x 400 picture; 700, 500 lies outside it, where the
    // picture does not reach.
    EXPECT_EQ(QColor(shown.pixel(599, 399)), QColor(90, 60, 20));
    EXPECT_NE(QColor(shown.pixel(700, 500)), QColor(90, 60, 20));

    // The timed change turns to the channel mode's "_o" picture; missing here, the mode's
    // picture stays ...
    for (int tick = 0; tick < 12; ++tick)
        w.background()->Timer5_Timer();
    EXPECT_EQ(w.background()->currentName(), "bg2_3_channel_o");
    EXPECT_EQ(backgroundColour(w), QColor(90, 60, 20));
    // ... and the next switch brings back the bar mode's base picture.
    w.screenModes()->switchMode();
    EXPECT_EQ(ticker->geometry(), pxRect(2100, 10100, 11190, 800));
    EXPECT_EQ(w.background()->currentName(), "bg2_3_bar");
    EXPECT_EQ(backgroundColour(w), QColor(20, 60, 90));
}

TEST_F(MainWindowTest, RoomListDrawWritesTheRoomsPanel) {
    app::MainWindow w;
    ASSERT_TRUE(w.load());
    waiting::Patient p;
    p.name = u("홍길동");
    p.code = "1";
    p.time = "093015";
    p.state = "1";
    // Row 1 of table 1 is drawn to panel 2, so it shows in the labels ending 201. The time 093015
    // appears as 09:30:15.
    w.waitingTables()[1].writeRow(1, p);
    w.messageEffects()->drawList(1, 2, "Ins1");
    EXPECT_EQ(find<QLabel>(w, "lblNm201")->text(), u("홍길동"));
    EXPECT_EQ(find<QLabel>(w, "lblNo201")->text(), "09:30:15");
    // Slot 4 "0": a call puts the called patient into the box.
    w.messageInterpreter()->MessageDispatch(u("<1^Call^9^김철수^1^0-2^093015^1|>"));
    w.callPresenter()->endHold();
    EXPECT_EQ(find<QLabel>(w, "pnlNm2")->text(), u("김철수"));
    // A table number outside SpData draws nothing and does not fail.
    w.messageEffects()->drawList(8, 2, "Ins1");
    w.messageEffects()->drawList(-1, 2, "Ins1");
    // After the out-of-range draws, the earlier row is still shown unchanged.
    EXPECT_EQ(find<QLabel>(w, "lblNm201")->text(), u("홍길동"));
}
