// A save in the settings dialog on a real X server: the running display takes the new rooms,
// template and guidance text at once, and the settings file holds them in the Korean code page.
#include "app/main_window.h"
#include "app/startup_sequence.h"
#include "config/kovcall.h"
#include "platform/codepage.h"
#include "platform/x11_windows.h"
#include "screen/background.h"
#include "screen/room_panels.h"
#include "screen/ticker.h"
#include "screen/units.h"
#include "screen/window_shapes.h"
#include "settings_dialog/frm_call_set.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// With KOVCALL_SHOTS set, a picture of the screen once the ticker's text has scrolled in.
void screenshot(const char* name) {
    const QString folder = qEnvironmentVariable("KOVCALL_SHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(4000);
    QProcess::execute("import", {"-window", "root", folder + "/" + name});
}

} // namespace

TEST(SettingsSaveOnTheDisplay, ThreeRoomsAndANewGuidanceShowAtOnce) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X display";
    testenv::Drives drives;
    drives.write("c/dudaruvar/KovCall.ini",
                 platform::toCp949(u("[진료실설정]\r\n진료실명칭설정0=True\r\n진료실1=1\r\n"
                                     "진료실2=1\r\n[템플릿설정]\r\n템플릿번호=3\r\n"
                                     "[안내멘트설정]\r\n안내멘트=오늘도 좋은 하루 되세요!\r\n"
                                     "흐르는속도=30\r\n")));
    QProcess pictures;
    pictures.start(testenv::binDir() + "/kovcall-pictures", {"C:\\DudAruvAR\\background"});
    ASSERT_TRUE(pictures.waitForFinished(60000));

    app::MainWindow w(nullptr, 0);
    ASSERT_TRUE(w.load());
    w.startup()->skip();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* ticker = w.findChild<screen::Ticker*>("pnlHosInfo");
    auto* caption3 = w.findChild<QLabel*>("lblJin3");
    ASSERT_TRUE(caption3->isHidden());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return testenv::serverShape(&w) == screen::WindowShape(2, 3, false); }, 3000));
    if (auto* error = w.findChild<QWidget*>("readErrorBox"))
        error->close();
    screenshot("save-before.png");

    // The operator's edits in the dialog that F2 opens, then Save.
    bool edited = false;
    QTimer::singleShot(500, [&] {
        auto* dialog = qobject_cast<FrmCallSet*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "F2 did not open the settings dialog";
        QTest::mouseClick(dialog->findChild<QCheckBox*>("ChkC23"), Qt::LeftButton);
        dialog->showTab(3);
        QTest::mouseClick(dialog->findChild<QWidget*>("UpDown2Next"), Qt::LeftButton);
        dialog->showTab(1);
        auto* guidance = dialog->findChild<QPlainTextEdit*>("txtHosInfo");
        guidance->setFocus();
        guidance->selectAll();
        QTest::keyClick(guidance, Qt::Key_Delete);
        // Korean comes through the input method, committed a word at a time.
        for (const QString& word : u("세 번째 진료실이 열렸습니다").split(' ')) {
            if (!guidance->toPlainText().isEmpty())
                QTest::keyClick(guidance, Qt::Key_Space);
            QInputMethodEvent commit;
            commit.setCommitString(word);
            QApplication::sendEvent(guidance, &commit);
        }
        auto* speed = dialog->findChild<QLineEdit*>("TextList1");
        speed->selectAll();
        QTest::keyClicks(speed, "60");
        edited = true;
        QTest::mouseClick(dialog->findChild<QPushButton*>("CmdSave"), Qt::LeftButton);
    });
    QTest::keyClick(&w, Qt::Key_F2);
    ASSERT_TRUE(edited);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog stayed open";

    // The new screen, without a restart.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.updatesEnabled(); }, 8000));
    EXPECT_FALSE(caption3->isHidden());
    EXPECT_EQ(caption3->text(), u("3진료실"));
    EXPECT_EQ(ticker->caption(), u("세 번째 진료실이 열렸습니다"));
    EXPECT_EQ(ticker->speed(), 60);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return testenv::serverShape(&w) == screen::WindowShape(3, 1, false); }, 3000));
    EXPECT_EQ(w.background()->currentName(), "bg3_1_bar");
    for (int p = 1; p <= 3; ++p) {
        const QRect r = w.findChild<QLabel*>(QString("lblJin%1").arg(p))->geometry();
        EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(r)) << "caption " << p << " outside";
    }
    // No waiting-list database exists here; its read error is not part of the picture.
    if (auto* error = w.findChild<QWidget*>("readErrorBox"))
        error->close();
    screenshot("save-after.png");

    const QString file = platform::fromCp949(drives.read("c/dudaruvar/KovCall.ini"));
    for (const char* line : {"진료실3=1\r\n", "템플릿번호=1\r\n",
                             "안내멘트=세 번째 진료실이 열렸습니다\r\n", "흐르는속도=60\r\n"})
        EXPECT_TRUE(file.contains(u(line))) << line;
    EXPECT_EQ(platform::toCp949(file), drives.read("c/dudaruvar/KovCall.ini"));
}
