// The confirmation window on Qt's offscreen platform: its sizes, buttons, answer, pressed look and
// self-closing wait.
#include "confirm/frm_msg.h"
#include "pictures/gif_writer.h"
#include "screen/msg_layout.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace KovCall;

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

class MsgTest : public ::testing::Test {
protected:
    // A window loaded with the given modes and shown, as the caller's sequence does.
    std::unique_ptr<frmMsg> shown(int sizeMode, int buttonMode, const QString& text) {
        MsgSizeMode = qint16(sizeMode);
        MsgButtonMode = qint16(buttonMode);
        auto msg = std::make_unique<frmMsg>();
        msg->setCaption(text);
        msg->open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(msg.get()));
        return msg;
    }
    testenv::Drives drives; // no site pictures unless a test writes them
};

// ---- Sizes -----------------------------------------------------------------------------------

struct SizeCase {
    const char* name;
    int mode;
    QSize window;
    int buttonTop;
    int panelHeight; // as designed; size mode 1's grows to one line of text
    QSize picture;
};

class MsgSizes : public MsgTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(MsgSizes, WindowPanelButtonsAndBackgroundFollowTheSizeMode) {
    const SizeCase& c = GetParam();
    auto msg = shown(c.mode, 2, u("저장되었습니다."));
    EXPECT_EQ(msg->size(), c.window);
    EXPECT_EQ(msg->cmdExecute[0]->y(), c.buttonTop);
    EXPECT_EQ(msg->cmdExecute[1]->y(), c.buttonTop);
    EXPECT_EQ(msg->background().size(), c.picture);

    const QRect panel = msg->pnlCap->geometry();
    EXPECT_EQ(panel.left(), 16);
    EXPECT_EQ(panel.width(), 339);
    EXPECT_GE(panel.height(), c.panelHeight);
    EXPECT_EQ(panel.center().y(), 40 + (c.panelHeight - 1) / 2) << "stays centred on its place";
    // The message reads whole: one line fits the panel, and the panel sits above the buttons.
    EXPECT_GE(panel.height(), msg->pnlCap->fontMetrics().height());
    EXPECT_LT(panel.bottom(), c.buttonTop);
    EXPECT_TRUE(QRect(QPoint(0, 0), c.window).contains(msg->lblTitle->geometry()));
    EXPECT_EQ(msg->lblTitle->text(), u("확    인"));
    EXPECT_EQ(msg->lblTitle->pos(), QPoint(34, 8));

    // Centred on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(msg->x(), (screen.width() - c.window.width()) / 2);
    EXPECT_EQ(msg->y(), (screen.height() - c.window.height()) / 2);
    // Rounded: the corner pixels are cut off, the middle of each edge is not.
    const QRegion mask = msg->mask();
    EXPECT_EQ(mask.boundingRect(), QRect(QPoint(0, 0), c.window));
    for (QPoint corner :
         {QPoint(0, 0), QPoint(c.window.width() - 1, 0), QPoint(0, c.window.height() - 1),
          QPoint(c.window.width() - 1, c.window.height() - 1)})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
    for (QPoint edge :
         {QPoint(184, 0), QPoint(0, c.window.height() / 2), QPoint(184, c.window.height() - 1)})
        EXPECT_TRUE(mask.contains(edge)) << edge.x() << "," << edge.y();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MsgSizes,
    ::testing::Values(SizeCase{"small", 1, {369, 90}, 61, 12, {368, 87}},
                      SizeCase{"medium", 2, {369, 135}, 107, 60, {368, 135}},
                      SizeCase{"large", 3, {369, 187}, 157, 110, {368, 185}},
                      SizeCase{"tall", 4, {369, 373}, 327, 270, {368, 363}},
                      // No background exists for other modes: the nearest mode is used.
                      SizeCase{"zero_as_small", 0, {369, 90}, 61, 12, {368, 87}},
                      SizeCase{"five_as_tall", 5, {369, 373}, 327, 270, {368, 363}}),
    [](const auto& tc) { return std::string(tc.param.name); });

// ---- Buttons ---------------------------------------------------------------------------------

struct ButtonCase {
    const char* name;
    int mode;
    const char* left;  // caption of cmdExecute(0), empty when hidden
    const char* right; // caption of cmdExecute(1), empty when hidden
    int leftX, rightX;
};

class MsgButtons : public MsgTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(MsgButtons, CaptionsPlacesAndVisibilityFollowTheButtonMode) {
    const ButtonCase& c = GetParam();
    auto msg = shown(2, c.mode, u("확인하시겠습니까?"));
    const char* captions[2] = {c.left, c.right};
    const int xs[2] = {c.leftX, c.rightX};
    for (int i = 0; i < 2; ++i) {
        QLabel* b = msg->cmdExecute[i];
        QLabel* l = msg->lblcmdExecute[i];
        const bool shows = *captions[i] != '\0';
        EXPECT_EQ(b->isVisible(), shows) << i;
        if (!shows)
            continue;
        EXPECT_EQ(l->text(), u(captions[i]));
        EXPECT_EQ(b->geometry(), QRect(xs[i], 107, 47, 18)) << i;
        EXPECT_FALSE(b->pixmap().isNull());
        // The caption is whole inside its button and centred in it.
        EXPECT_TRUE(b->rect().contains(l->geometry())) << i;
        EXPECT_LE(std::abs(l->geometry().center().x() - b->rect().center().x()), 1) << i;
        EXPECT_LE(std::abs(l->geometry().center().y() - b->rect().center().y()), 1) << i;
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(64, 0, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MsgButtons,
    ::testing::Values(ButtonCase{"none", 0, "", "", 0, 0},
                      ButtonCase{"one_centred", 1, "확인", "", 161, 0},
                      ButtonCase{"yes_and_no", 2, "Yes", "No", 132, 186},
                      // An unknown mode still gives a button that closes the window.
                      ButtonCase{"unknown_as_one", 7, "확인", "", 161, 0}),
    [](const auto& tc) { return std::string(tc.param.name); });

// ---- The answer --------------------------------------------------------------------------------

enum class Click { LeftButton, LeftCaption, RightButton, RightCaption, Message };

struct ResultCase {
    const char* name;
    int buttonMode;
    Click click;
    qint16 result;
};

class MsgResults : public MsgTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(MsgResults, AClickClosesAtOnceAndSetsTheAnswer) {
    const ResultCase& c = GetParam();
    MsgResult = MsgYes; // an earlier showing's answer must not leak into this one
    auto msg = shown(2, c.buttonMode, u("설정을 저장할까요?"));
    EXPECT_EQ(MsgResult, MsgNo);
    QWidget* target = nullptr;
    switch (c.click) {
    case Click::LeftButton:
        target = msg->cmdExecute[0];
        break;
    case Click::LeftCaption:
        target = msg->lblcmdExecute[0];
        break;
    case Click::RightButton:
        target = msg->cmdExecute[1];
        break;
    case Click::RightCaption:
        target = msg->lblcmdExecute[1];
        break;
    case Click::Message:
        target = msg->pnlCap;
        break;
    }
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    EXPECT_FALSE(msg->isVisible());
    EXPECT_TRUE(msg->MsgClosed());
    EXPECT_EQ(MsgResult, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, MsgResults,
    ::testing::Values(ResultCase{"yes", 2, Click::LeftButton, MsgYes},
                      ResultCase{"yes_on_its_caption", 2, Click::LeftCaption, MsgYes},
                      ResultCase{"no", 2, Click::RightButton, MsgNo},
                      ResultCase{"no_on_its_caption", 2, Click::RightCaption, MsgNo},
                      ResultCase{"ok", 1, Click::LeftButton, MsgYes},
                      ResultCase{"message_with_yes_and_no", 2, Click::Message, MsgNo},
                      ResultCase{"message_without_buttons", 0, Click::Message, MsgNo}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(MsgTest, MsgShowReturnsTheAnswerOfTheShowingAndKeepsTheProgramRunning) {
    int ticks = 0;
    QTimer otherTimer; // stands for the main window's timers, which run on meanwhile
    QObject::connect(&otherTimer, &QTimer::timeout, [&] { ++ticks; });
    otherTimer.start(50);
    QTimer::singleShot(600, [] {
        auto* msg = qobject_cast<frmMsg*>(QApplication::activeModalWidget());
        ASSERT_NE(msg, nullptr);
        EXPECT_EQ(msg->pnlCap->text(), u("첫 줄\n둘째 줄"));
        QTest::mouseClick(msg->cmdExecute[0], Qt::LeftButton, {}, {20, 9});
    });
    EXPECT_EQ(MsgShow(u("첫 줄\r\n둘째 줄"), 3, 2), MsgYes);
    EXPECT_GE(ticks, 5);

    QTimer::singleShot(300, [] {
        auto* msg = qobject_cast<frmMsg*>(QApplication::activeModalWidget());
        ASSERT_NE(msg, nullptr);
        QTest::mouseClick(msg->pnlCap, Qt::LeftButton, {}, msg->pnlCap->rect().center());
    });
    EXPECT_EQ(MsgShow(u("두 번째"), 2, 2), MsgNo) << "the first showing's Yes is not kept";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// ---- Pressed look ------------------------------------------------------------------------------

TEST_F(MsgTest, APressedButtonStaysDownWhileTheMouseMovesAndComesUpOnRelease) {
    auto msg = shown(2, 2, u("확인하시겠습니까?"));
    QLabel* yes = msg->cmdExecute[0];
    const int rest = 107, down = 108; // 1605 and 1615 units
    QTest::mousePress(yes, Qt::LeftButton, {}, {10, 9});
    EXPECT_EQ(yes->y(), down);
    EXPECT_EQ(msg->cmdExecute[1]->y(), rest);
    // Moving with the button held, even off the button, keeps it down.
    QTest::mouseMove(yes, {30, 12});
    EXPECT_EQ(yes->y(), down);
    QTest::mouseMove(yes, {-40, 60});
    EXPECT_EQ(yes->y(), down);
    // Released off the button: back up, and no answer.
    QTest::mouseRelease(yes, Qt::LeftButton, {}, {-40, 60});
    EXPECT_EQ(yes->y(), rest);
    EXPECT_TRUE(msg->isVisible());
    EXPECT_EQ(MsgResult, MsgNo);

    // Pressed through its caption, the button moves with the caption on it.
    QLabel* no = msg->cmdExecute[1];
    const QPoint caption = msg->lblcmdExecute[1]->pos();
    QTest::mousePress(msg->lblcmdExecute[1], Qt::LeftButton, {}, {3, 3});
    EXPECT_EQ(no->y(), down);
    EXPECT_EQ(msg->lblcmdExecute[1]->pos(), caption);
    QTest::mouseRelease(msg->lblcmdExecute[1], Qt::LeftButton, {}, {3, 3});
    EXPECT_FALSE(msg->isVisible());
}

// ---- Self-closing ------------------------------------------------------------------------------

// Calls back when a widget is hidden.
class HideWatch : public QObject {
public:
    HideWatch(QWidget* widget, std::function<void()> hidden) : hidden_(std::move(hidden)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide)
            hidden_();
        return false;
    }

private:
    std::function<void()> hidden_;
};

struct WaitCase {
    const char* name;
    int buttonMode;
    bool closesItself;
};

class MsgWait : public MsgTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(MsgWait, OnlyTheOneButtonWindowClosesItselfAfterAboutThreeSeconds) {
    const WaitCase& c = GetParam();
    // The clock starts before the window, and the close is timed by its own hide event, so a
    // busy machine can only make the wait look longer, never shorter.
    QElapsedTimer clock;
    clock.start();
    auto msg = shown(2, c.buttonMode, u("저장되었습니다."));
    qint64 hiddenAt = -1;
    HideWatch watch(msg.get(), [&] { hiddenAt = clock.elapsed(); });
    if (c.closesItself) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !msg->isVisible(); }, 15000));
        // A coarse timer may fire up to 5 % early.
        EXPECT_GE(hiddenAt, 2850) << "closed before its wait";
        EXPECT_FALSE(msg->MsgClosed());
        EXPECT_EQ(MsgResult, MsgNo);
    } else {
        QTest::qWait(4500);
        EXPECT_TRUE(msg->isVisible());
        EXPECT_EQ(hiddenAt, -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, MsgWait,
                         ::testing::Values(WaitCase{"one_button_closes", 1, true},
                                           WaitCase{"yes_and_no_waits", 2, false},
                                           WaitCase{"no_buttons_waits", 0, false}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Run by ctest under faketime with the clock two seconds before midnight. A wait that compares
// times of day would never end here.
TEST_F(MsgTest, SelfClosesWhenShownJustBeforeMidnight) {
    if (qgetenv("KOVCALL_FAKE_MIDNIGHT") != "1")
        GTEST_SKIP() << "runs under faketime (ctest: confirm_midnight)";
    const QTime shownAt = QTime::currentTime();
    ASSERT_GE(shownAt, QTime(23, 59, 55)) << "the clock was not set before midnight";
    auto msg = shown(2, 1, u("저장되었습니다."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !msg->isVisible(); }, 6000));
    EXPECT_LT(QTime::currentTime(), QTime(0, 1)) << "the wait ran past midnight";
}

// ---- Pictures ----------------------------------------------------------------------------------

TEST_F(MsgTest, ASitesOwnPicturesAreShownInsteadOfTheDrawnOnes) {
    QImage own(368, 135, QImage::Format_RGB32);
    own.fill(QColor(10, 120, 30));
    QImage button(47, 18, QImage::Format_RGB32);
    button.fill(QColor(200, 10, 10));
    QDir().mkpath(drives.path("c/dudaruvar/background"));
    QString error;
    ASSERT_EQ(pictures::WriteGif(own, drives.path("c/dudaruvar/background/msgbg2.gif"), &error),
              pictures::WriteResult::Written);
    ASSERT_EQ(pictures::WriteGif(button, drives.path("c/dudaruvar/background/MSGBTN.GIF"), &error),
              pictures::WriteResult::Written);
    auto msg = shown(2, 1, u("저장되었습니다."));
    // GIF colours are stored a little coarser than drawn.
    auto near = [](QRgb seen, QColor want) {
        return std::abs(qRed(seen) - want.red()) <= 8 &&
               std::abs(qGreen(seen) - want.green()) <= 8 &&
               std::abs(qBlue(seen) - want.blue()) <= 8;
    };
    EXPECT_TRUE(near(msg->background().toImage().pixel(100, 50), QColor(10, 120, 30)));
    EXPECT_TRUE(near(msg->cmdExecute[0]->pixmap().toImage().pixel(2, 2), QColor(200, 10, 10)));

    // Without them, the drawn default: a cream panel, the window's white outside it.
    auto other = shown(3, 1, u("저장되었습니다."));
    const QImage drawn = other->background().toImage();
    EXPECT_EQ(drawn.size(), QSize(368, 185));
    EXPECT_GT(QColor(drawn.pixel(200, 100)).lightness(), 200);
    EXPECT_NE(QColor(drawn.pixel(200, 100)), QColor(Qt::white));
}

} // namespace
