/*
 * Checks the main display window from outside: each test writes settings text as CP949 into a
 * scratch drive tree, loads a window, then inspects child widgets and timers found by object name,
 * the settings file on disk, and signals. The fixture's load expects MainWindow::load to succeed
 * and then shows the window, so tests that expect load to fail, or that need several windows,
 * build and load their own. ShowTime stamps Show events against a shared clock, so timing checks
 * use the moment of the event rather than the moment a wait loop noticed it.
 */
#include "app/call_presenter.h"
#include "app/main_window.h"
#include "app/startup_sequence.h"
#include "app/startup_window.h"
#include "config/kovcall.h"
#include "config/settings.h"
#include "platform/codepage.h"
#include "screen/background.h"
#include "screen/room_panels.h"
#include "screen/ticker.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Converts UTF-8 literals so Korean section and key names compare correctly as QString.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// The time on a clock at which a widget was last shown.
class ShowTime : public QObject {
public:
    // Hooks itself into the widget's events; the clock is held by reference, so it must outlive
    // this object and be started before the shows being timed.
    ShowTime(QWidget* widget, const QElapsedTimer& clock) : clock_(clock) {
        widget->installEventFilter(this);
    }
    // Stays -1 until the first Show event; a later show overwrites it.
    qint64 at = -1;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show)
            at = clock_.elapsed();
        // Returning false lets the Show event go on to the widget unchanged.
        return false;
    }

private:
    const QElapsedTimer& clock_;
};

// A timer of the window by the name it was designed with.
QTimer* timer(const app::MainWindow& w, const char* name) {
    // Gives null when no QTimer child has that object name, which is why the timer cases assert
    // non-null before use.
    return w.findChild<QTimer*>(name);
}

class MainWindow : public ::testing::Test {
protected:
    // Replaces the whole settings file with the text, encoded as CP949 as the program reads it.
    void settings(const char* text) {
        drives.write("c/dudaruvar/KovCall.ini", platform::toCp949(u(text)));
    }
    // Decodes CP949 back to QString so contains() can match Korean keys.
    QString onDisk() { return platform::fromCp949(drives.read("c/DudAruvAR/KovCall.ini")); }
    // EXPECT rather than ASSERT, so a failed load still returns a window for the test to inspect.
    std::unique_ptr<app::MainWindow> load() {
        auto w = std::make_unique<app::MainWindow>();
        EXPECT_TRUE(w->load());
        w->show();
        return w;
    }
    testenv::Drives drives;
};

} // namespace

// No settings are written first, so load must create the folder and write the first-run defaults.
TEST_F(MainWindow, FirstStartCreatesTheProgramFolderAndFirstRunSettings) {
    auto w = load();
    EXPECT_TRUE(QDir(drives.path("c/DudAruvAR")).exists());
    const QString ini = onDisk();
    // Each entry pairs a section header with the key directly under it, separated by CRLF, so it
    // also checks key order.
    for (const char* line :
         {"[환자리스트설정]\r\n글자크기=16", "[보여질진료실명칭설정]\r\n진료실명0=True",
          "[전환시간설정]\r\n화면대기=5", "[안내멘트설정]\r\n흐르는속도=30"})
        EXPECT_TRUE(ini.contains(u(line))) << line;
    EXPECT_EQ(w->windowTitle(), u("Kov 대기자시스템 (Version 3.0)"));
    EXPECT_EQ(w->size(), QSize(1024, 768));
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(MainWindow, EveryElementCarriesItsName) {
    auto w = load();
    for (const char* name :
         {"pnlBack",   "ImgBack",    "pnlLogo",    "pnlHosInfo", "cmdMnuView", "pnlCall", "picCall",
          "lblCallNm", "lblCallJin", "lblCallSil", "pnlImgBack", "ImgImage",   "lblJin1", "lblJin8",
          "pnlNm1",    "pnlNm8",     "lblNm101",   "lblNm820",   "lblNo101",   "lblNo820"})
        EXPECT_NE(w->findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(w->findChild<QWidget*>("lblNm121"), nullptr);
}

// 화면대기=7 is in seconds and must become Timer4's 7000 ms; Timer3 and Timer_Sound must exist but
// stay stopped after load.
TEST_F(MainWindow, TimersHaveTheirIntervalsAndStartRules) {
    settings("[전환시간설정]\r\n화면대기=7\r\n");
    auto w = load();
    struct Case {
        QTimer* timer;
        int interval;
        bool running;
    } cases[] = {{timer(*w, "Timer2"), 100, true},   {timer(*w, "Timer3"), 100, false},
                 {timer(*w, "Timer4"), 7000, true},  {timer(*w, "Timer5"), 10000, true},
                 {timer(*w, "Timer6"), 3000, true},  {timer(*w, "Timer7"), 3000, true},
                 {timer(*w, "Timer8"), 60000, true}, {timer(*w, "Timer_Sound"), 2000, false}};
    for (const auto& c : cases) {
        ASSERT_NE(c.timer, nullptr);
        EXPECT_EQ(c.timer->interval(), c.interval) << c.timer->objectName().toStdString();
        EXPECT_EQ(c.timer->isActive(), c.running) << c.timer->objectName().toStdString();
    }
}

TEST_F(MainWindow, PopupTimeOutsideWhatTheTimerCanHoldIsKeptInRange) {
    struct Case {
        const char* value;
        int interval;
    } cases[] = {{"0", 1000},   {"4.5", 4000},     {"5.5", 6000}, {"33", 33000},
                 {"99", 99000}, {"100000", 99000}, {"x", 1000}};
    for (const auto& c : cases) {
        testenv::Drives fresh;
        QDir().mkpath(fresh.path("c/dudaruvar"));
        fresh.write("c/dudaruvar/KovCall.ini",
                    platform::toCp949(u("[전환시간설정]\r\n화면대기=") + c.value + "\r\n"));
        app::MainWindow w;
        ASSERT_TRUE(w.load());
        EXPECT_EQ(w.callPresenter()->holdMs(), c.interval) << c.value;
    }
}

// For "1e99" the change limit is 366 days of ten-second ticks, 366*24*60*6 = 3162240, and for "20"
// it is 20*6 = 120; the name font must stay positive and fit the 48-pixel row.
TEST_F(MainWindow, OddNumbersFromADamagedFileAreHeldToWhatTheirUseTakes) {
    struct Case {
        const char* value;
        int tickerSpeed;          // 흐르는속도: 0 or less reads as the default 30
        long long changeLimit;    // 배경전환 in ten-second ticks
        int popupInterval;        // 화면대기
        double largestNameHeight; // 글자크기: the row is 48 pixels high
    } cases[] = {
        {"1e99", 2000, 366LL * 24 * 60 * 6, 99000, 48},
        {"-5", 30, 0, 1000, 48},
        {"-1e99", 30, 0, 1000, 48},
        {"20", 20, 20 * 6, 20000, 48},
    };
    for (const auto& c : cases) {
        testenv::Drives fresh;
        fresh.write("c/dudaruvar/KovCall.ini",
                    platform::toCp949(u("[안내멘트설정]\r\n흐르는속도=%1\r\n[전환시간설정]\r\n"
                                        "배경전환=%1\r\n화면대기=%1\r\n[환자리스트설정]\r\n"
                                        "글자크기=%1\r\n[진료실설정]\r\n진료실1=1\r\n")
                                          .arg(c.value)));
        app::MainWindow w;
        ASSERT_TRUE(w.load());
        SCOPED_TRACE(c.value);
        EXPECT_EQ(w.findChild<screen::Ticker*>("pnlHosInfo")->speed(), c.tickerSpeed);
        EXPECT_EQ(w.background()->limit(), c.changeLimit);
        EXPECT_EQ(w.callPresenter()->holdMs(), c.popupInterval);
        const QFont name = w.roomPanels()->lblNm(101)->font();
        EXPECT_GT(name.pointSizeF(), 0);
        EXPECT_LE(QFontMetrics(name).height(), c.largestNameHeight);
    }
}

// A copy with a random suffix, left by an interrupted write, must be deleted at start, while an
// unrelated ".old" file is kept.
TEST_F(MainWindow, WhatAWriteCutShortLeftBesideTheSettingsGoesAtStart) {
    settings("[FormSet]\r\nLeft=0\r\n");
    drives.write("c/dudaruvar/KovCall.ini.a1B2c3", "[FormSet]\r\nLeft=15\r\n");
    drives.write("c/dudaruvar/KovCall.ini.old", "kept");
    auto w = load();
    const QStringList left = QDir(drives.path("c/dudaruvar")).entryList({"KovCall.ini*"});
    EXPECT_EQ(left, (QStringList{"KovCall.ini", "KovCall.ini.old"}));
}

// A plain file where the program folder should be keeps the lock from being taken, so load fails
// with an error naming kovcall.lock and starts no timer.
TEST_F(MainWindow, ALockThatCannotBeTakenIsAnErrorNotASecondDisplay) {
    // The program folder's place is taken by a file.
    drives.write("c/dudaruvar", "not a folder");
    app::MainWindow w;
    EXPECT_FALSE(w.load());
    EXPECT_TRUE(w.startError().contains("kovcall.lock")) << w.startError().toStdString();
    for (QTimer* t : w.findChildren<QTimer*>())
        EXPECT_FALSE(t->isActive());
}

TEST_F(MainWindow, StartupStageShowsTheStartupWindowThenTheMainWindow) {
    // Left is in units of 15 per pixel here: -15360 / 15 = -1024, one screen to the left.
    settings("[FormSet]\r\nLeft=-15360\r\nTop=0\r\n");
    auto w = load();
    EXPECT_EQ(w->pos(), QPoint(-1024, 0));
    QPointer<app::StartupWindow> init = w->startup()->window();
    ASSERT_TRUE(init);
    // Centred over where the main window stands, one screen to the left.
    EXPECT_EQ(init->pos(), QPoint(-1024 + (1024 - 550) / 2, (768 - 394) / 2));
    EXPECT_EQ(init->size(), QSize(550, 394));
    EXPECT_FALSE(init->mask().isEmpty());

    // When each window first shows, by the event itself rather than by when the test looks.
    QElapsedTimer clock;
    clock.start();
    // Both filters share one clock so their stamps can be subtracted.
    ShowTime initShown(init, clock), mainShown(w.get(), clock);

    // The one-shot start-up stage: the start-up window with its text, the main window hidden.
    ASSERT_TRUE(QTest::qWaitFor([&] { return init->isVisible(); }, 10000));
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->messagePump()->started());
    EXPECT_EQ(init->findChild<QLabel*>("lbIng")->text(), u("메세지 처리 준비중.."));

    // Three seconds later the main window replaces it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isVisible(); }, 20000));
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(mainShown.at - initShown.at, 2850)
        << "the main window came back " << mainShown.at - initShown.at << " ms after the stage";
    // The QPointer turns null if the startup window is deleted, which counts as gone just like
    // hidden.
    EXPECT_TRUE(QTest::qWaitFor([&] { return init.isNull() || !init->isVisible(); }, 10000));
}

// With default settings, Escape must emit ended once, store the exit flags and the position from
// the settings, and stop every timer.
TEST_F(MainWindow, EscapeSavesThePositionOnTheFirstExit) {
    settings("[FormSet]\r\nLeft=1500\r\nTop=-300\r\n");
    auto w = load();
    QSignalSpy ended(w.get(), &app::MainWindow::ended);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_EQ(ended.count(), 1);
    const config::SettingsFile file = config::SettingsFile::read();
    EXPECT_EQ(file.text(config::keys::ExitPosition, 0), "True");
    EXPECT_EQ(file.text(config::keys::ExitPosition, 1), "False");
    EXPECT_EQ(file.text(config::keys::WindowLeft), "1500");
    EXPECT_EQ(file.text(config::keys::WindowTop), "-300");
    for (QTimer* t : w->findChildren<QTimer*>())
        EXPECT_FALSE(t->isActive()) << t->objectName().toStdString();
}

// With save-on-exit off (index 0 False, index 1 True), the move to (100, 100) must not reach the
// file, so Left stays "0".
TEST_F(MainWindow, EscapeKeepsTheStoredPositionWhenAskedTo) {
    settings("[FormSet]\r\nLeft=0\r\nTop=0\r\n[종료시프로그램위치값설정]\r\n종료시마다저장여부0="
             "False\r\n"
             "종료시마다저장여부1=True\r\n");
    auto w = load();
    w->move(100, 100);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_EQ(config::SettingsFile::read().text(config::keys::WindowLeft), "0");
}

// F2 opens a modal dialog whose event loop blocks keyClick, so the checks run from a single-shot
// timer inside that loop; no key may end the window or change the button caption while the dialog
// is open.
TEST_F(MainWindow, KeysAreIgnoredWhileTheSettingsDialogIsOpen) {
    auto w = load();
    auto* button = w->findChild<QPushButton*>("cmdMnuView");
    const QString caption = button->text();
    bool sawDialog = false;
    QTimer::singleShot(100, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        sawDialog = dialog && w->settingsDialogOpen();
        QSignalSpy ended(w.get(), &app::MainWindow::ended);
        for (int key : {Qt::Key_F2, Qt::Key_F5, Qt::Key_F12, Qt::Key_Escape})
            QTest::keyClick(w.get(), Qt::Key(key));
        EXPECT_EQ(ended.count(), 0);
        EXPECT_EQ(button->text(), caption);
        if (dialog)
            dialog->reject();
    });
    // Returns only after the timer callback has rejected the dialog.
    QTest::keyClick(w.get(), Qt::Key_F2);
    EXPECT_TRUE(sawDialog);
    EXPECT_FALSE(w->settingsDialogOpen());
    // With the dialog closed, F12 is handled again and changes the caption.
    QTest::keyClick(w.get(), Qt::Key_F12);
    EXPECT_NE(button->text(), caption);
}

// sw "0" or empty allows dragging by the background and sw "1" forbids it; a press at (300,300)
// and a move to (340,320) must shift the window by (40,20).
TEST_F(MainWindow, DraggingTheBackgroundMovesTheWindow) {
    struct Case {
        const char* sw;
        bool moves;
    } cases[] = {{"0", true}, {"", true}, {"1", false}};
    for (const auto& c : cases) {
        settings((std::string("[FormSet]\r\nsw=") + c.sw + "\r\n").c_str());
        app::MainWindow w;
        ASSERT_TRUE(w.load());
        w.show();
        QWidget* back = w.findChild<QWidget*>("ImgBack");
        const QPoint start = w.pos();
        QTest::mousePress(back, Qt::LeftButton, {}, QPoint(300, 300));
        // Built by hand with the left button in the held-buttons field, so the widget sees a drag
        // and not a bare move.
        QMouseEvent move(QEvent::MouseMove, QPointF(340, 320), back->mapToGlobal(QPointF(340, 320)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(back, &move);
        EXPECT_EQ(w.pos(), c.moves ? start + QPoint(40, 20) : start) << c.sw;

        // A double-click snaps back to the corner and the next move is ignored.
        QTest::mouseDClick(back, Qt::LeftButton, {}, QPoint(300, 300));
        const QPoint afterSnap = w.pos();
        EXPECT_EQ(afterSnap, c.moves ? QPoint(0, 0) : start) << c.sw;
        QApplication::sendEvent(back, &move);
        EXPECT_EQ(w.pos(), afterSnap) << c.sw;
        QTest::mouseRelease(back, Qt::LeftButton, {}, QPoint(300, 300));
        // The right button minimises, whatever "sw" says.
        QTest::mousePress(back, Qt::RightButton, {}, QPoint(10, 10));
        EXPECT_TRUE(w.windowState() & Qt::WindowMinimized) << c.sw;
        // Escape ends this window before the next case rewrites the settings.
        QTest::keyClick(&w, Qt::Key_Escape);
    }
}

// A second window while the first runs must refuse to load, report no error, leave the settings
// file byte for byte as it was, and start no timer.
TEST_F(MainWindow, SecondInstanceEndsAtItsLoadStep) {
    auto first = load();
    const QByteArray before = drives.read("c/dudaruvar/KovCall.ini");
    app::MainWindow second;
    EXPECT_FALSE(second.load());
    EXPECT_TRUE(second.startError().isEmpty()); // not an error: the display runs already
    EXPECT_EQ(drives.read("c/dudaruvar/KovCall.ini"), before);
    for (QTimer* t : second.findChildren<QTimer*>())
        EXPECT_FALSE(t->isActive());
}
