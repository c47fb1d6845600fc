// The confirmation window on a real X server: its shape as the server holds it, and that it stays
// above other programs' windows and out of the task bar.
#include "confirm/frm_msg.h"
#include "platform/x11_windows.h"
#include "tests/support/test_env.h"

#include <QLabel>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace KovCall;

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Runs the xprop tool on one window and returns its standard output. The result is empty if xprop
// is absent, fails or takes longer than 5 seconds.
QString xprop(WId window, const char* property) {
    QProcess p;
    p.start("xprop", {"-id", QString::number(window), property});
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class MsgX11 : public ::testing::Test {
protected:
    void SetUp() override {
        // Without DISPLAY no X server is reachable, so every test here is skipped rather than
        // failed.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X server (scripts/test starts Xvfb)";
    }
    std::unique_ptr<frmMsg> shown(int sizeMode, int buttonMode) {
        // The modes are set before the window is built and opened, matching the order the window
        // is loaded in.
        MsgSizeMode = qint16(sizeMode);
        MsgButtonMode = qint16(buttonMode);
        auto msg = std::make_unique<frmMsg>();
        msg->setCaption(u("설정을 저장할까요?"));
        msg->open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(msg.get()));
        return msg;
    }
    testenv::Drives drives;
};

TEST_F(MsgX11, TheServerCutsTheWindowToARoundedRectangleInEverySize) {
    const QSize sizes[] = {{369, 90}, {369, 135}, {369, 187}, {369, 373}};
    for (int mode = 1; mode <= 4; ++mode) {
        auto msg = shown(mode, 2);
        const QSize s = sizes[mode - 1];
        QRegion shape;
        // The server reports the shape as rectangles; their union is what the checks below test.
        for (const QRect& r : platform::windowShape(msg->winId()))
            shape += r;
        EXPECT_EQ(shape.boundingRect(), QRect(QPoint(0, 0), s)) << mode;
        // Corner ellipses of 30 x 30 pixels: the corners are cut, 15 pixels in is whole.
        for (QPoint p : {QPoint(0, 0), QPoint(2, 2), QPoint(s.width() - 1, 0),
                         QPoint(0, s.height() - 1), QPoint(s.width() - 1, s.height() - 1)})
            EXPECT_FALSE(shape.contains(p)) << mode << ": " << p.x() << "," << p.y();
        // With 30 x 30 corner ellipses, a point 15 pixels along an edge is past the curve and
        // inside the shape.
        for (QPoint p : {QPoint(15, 0), QPoint(0, 15), QPoint(s.width() - 16, s.height() - 1),
                         QPoint(s.width() / 2, s.height() / 2)})
            EXPECT_TRUE(shape.contains(p)) << mode << ": " << p.x() << "," << p.y();
        // The buttons lie inside the shape.
        EXPECT_TRUE(shape.contains(msg->cmdExecute[0]->geometry())) << mode;
        EXPECT_TRUE(shape.contains(msg->cmdExecute[1]->geometry())) << mode;
    }
}

TEST_F(MsgX11, TheWindowIsTopMostOutOfTheTaskBarAndStaysAboveALaterProgram) {
    // Button mode 2 keeps the window open for the whole test.
    auto msg = shown(2, 2); // stays open: only the one-button window closes itself
    const QString state = xprop(msg->winId(), "_NET_WM_STATE");
    EXPECT_TRUE(state.contains("_NET_WM_STATE_ABOVE")) << state.toStdString();
    EXPECT_TRUE(state.contains("_NET_WM_STATE_SKIP_TASKBAR")) << state.toStdString();
    // A non-empty _MOTIF_WM_HINTS property is taken as the sign that the window has no border.
    EXPECT_FALSE(xprop(msg->winId(), "_MOTIF_WM_HINTS").isEmpty()) << "borderless";

    QProcess later;
    // xmessage starts after the confirmation window, so it stands for another program opened
    // later, placed to overlap it.
    later.start("xmessage", {"-title", "late message window", "-geometry", "500x300+250+200", "x"});
    auto titled = [] {
        // Polls the server's top-level windows for the xmessage title.
        for (const auto& w : platform::topLevelWindows())
            if (w.title == "late message window")
                return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(titled, 5000));
    // The later window must not end up on top: within 3 seconds the confirmation window has to be
    // stacked above it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return testenv::stackedAbove(msg->winId(), "late message window"); }, 3000));
    // The process is killed and reaped so no xmessage outlives the test.
    later.kill();
    later.waitForFinished();
}

} // namespace
