// The display under openbox, the window manager of LXDE, on an X server of the test's own (see
// CMakeLists.txt): a held ESC on the settings dialog and on the message window, a minimised
// dialog, and a new site's first start on a television.
#include "app/list_read_controller.h"
#include "app/main_window.h"
#include "app/startup_sequence.h"
#include "config/kovcall.h"
#include "confirm/frm_msg.h"
#include "platform/codepage.h"
#include "settings_dialog/frm_call_set.h"
#include "tests/jet/clinic_fixture.h"
#include "tests/net/display_support.h"
#include "tests/support/test_env.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <xcb/xcb.h>

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

QString hex(WId id) {
    return "0x" + QString::number(id, 16);
}

void screenshot(const QString& name) {
    const QString folder = qEnvironmentVariable("KOVCALL_SHOTS");
    if (!folder.isEmpty())
        QProcess::execute("import", {"-window", "root", folder + "/" + name});
}

// What the X server delivers to this program's windows while a key is held: the window each
// press went to (a native window inside one counts for it), and whether the key came up again.
class KeyWatch : public QAbstractNativeEventFilter {
public:
    KeyWatch() { qApp->installNativeEventFilter(this); }
    ~KeyWatch() override { qApp->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_key_press_event_t*>(message);
        const int kind = e->response_type & ~0x80;
        if (kind == XCB_KEY_PRESS) {
            QWidget* w = QWidget::find(e->event);
            presses.push_back(w ? w->window() : nullptr);
        } else if (kind == XCB_KEY_RELEASE) {
            lastRelease = e->time;
        }
        return false;
    }
    int pressesTo(const QWidget* window) const {
        return int(std::count(presses.begin(), presses.end(), window));
    }
    std::vector<const QWidget*> presses;
    xcb_timestamp_t lastRelease = 0;
};

// Sees a window minimised, however soon it is restored: from inside the program, as the window
// itself learns of it.
class MinimiseWatch : public QObject {
public:
    bool seen = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange &&
            static_cast<QWidget*>(watched)->isMinimized())
            seen = true;
        return false;
    }
};

// Steps run one after the other from a timer, whichever event loop runs: a modal window's own
// loop holds the test's code until the window closes. A step returns true when it is done. A
// script that does not get through in time closes the modal windows, so the test's code can go
// on and fail.
class Script {
public:
    explicit Script(std::vector<std::function<bool()>> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            while (at_ < steps_.size() && steps_[at_]())
                ++at_;
            if (at_ < steps_.size() && clock_.elapsed() > 20000) {
                if (QWidget* modal = QApplication::activeModalWidget())
                    QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
                else
                    gaveUp_ = true;
            }
            if (finished())
                timer_.stop();
        });
        clock_.start();
        timer_.start(50);
    }
    bool done() const { return at_ == steps_.size(); }
    bool finished() const { return done() || gaveUp_; }
    size_t step() const { return at_; }

private:
    std::vector<std::function<bool()>> steps_;
    size_t at_ = 0;
    bool gaveUp_ = false;
    QElapsedTimer clock_;
    QTimer timer_;
};

// The display with its clinic, under openbox, with the keyboard repeating as a desktop's does.
class UnderOpenbox : public ::testing::Test {
protected:
    // One window manager for all the tests: one started as the last one ends could find the
    // old one still holding the screen.
    static void SetUpTestSuite() {
        if (QGuiApplication::platformName() != "xcb")
            return;
        for (const char* tool : {"openbox", "xdotool", "xset", "xprop", "xwininfo"})
            if (QStandardPaths::findExecutable(tool).isEmpty()) {
                missing_ = QString(tool) + " is not installed";
                return;
            }
        wm_ = new QProcess;
        wm_->setProcessChannelMode(QProcess::ForwardedChannels);
        wm_->start("openbox", {"--sm-disable"});
        if (!wm_->waitForStarted() ||
            !QTest::qWaitFor(
                [] {
                    return nettest::runProgram("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"})
                        .contains("window id");
                },
                20000))
            missing_ = "openbox did not come up";
        nettest::runProgram("xset", {"r", "on"});
    }
    static void TearDownTestSuite() {
        if (!wm_)
            return;
        wm_->terminate();
        if (!wm_->waitForFinished(3000))
            wm_->kill();
        delete wm_;
        wm_ = nullptr;
    }

    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X server of its own (tests/support/with_xvfb.sh)";
        if (!missing_.isEmpty())
            GTEST_SKIP() << missing_.toStdString();

        // One room on template 2 with its reservation panel; saveOnceOpen unticks the box, and
        // Save tells in the message window that the template needs it.
        drives_.write(
            "c/dudaruvar/KovCall.ini",
            platform::toCp949(u("[진료실설정]\r\n진료실1=1\r\n[템플릿설정]\r\n템플릿번호=2\r\n"
                                "[예약환자보일설정]\r\n따로보이기=1\r\n")));
        testclinic::writeSetupAndReservations(drives_.path("c/Kov"));
        jet::MdbWriter day;
        testclinic::addListTable(day, {});
        day.save(drives_.path("c/Kov/List" + QDate::currentDate().toString("yyyy") + ".mdb"));

        display_ = std::make_unique<app::MainWindow>(nullptr, 0);
        QObject::connect(display_.get(), &app::MainWindow::ended, [this] { ended_ = true; });
        ASSERT_TRUE(display_->load());
        display_->startup()->skip();
        display_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(display_.get()));
        // Where the start would have read the lists first, no read is running when F2 comes.
        display_->listReads()->reread();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !display_->listReads()->reading(); }, 20000));
        ASSERT_EQ(display_->findChild<QMessageBox*>("readErrorBox"), nullptr);
        watch_ = std::make_unique<KeyWatch>(); // after the display's own filters: it sees all
    }
    void TearDown() override {
        watch_.reset();
        display_.reset();
        KovCall::IniPath.clear();
    }

    // F2 on the display as the operator presses it, the display holding the keyboard.
    void pressF2() {
        nettest::runProgram("xdotool", {"windowactivate", "--sync", hex(display_->winId())});
        nettest::runProgram("xdotool", {"key", "F2"});
    }
    // ESC held for two seconds through XTEST, as a heavy finger holds it: the server repeats it.
    void holdEscape() {
        watch_->presses.clear();
        watch_->lastRelease = 0;
        hold_.start("sh", {"-c", "xdotool keydown Escape; sleep 2; xdotool keyup Escape"});
    }
    bool escapeReleased() const {
        return hold_.state() == QProcess::NotRunning && watch_->lastRelease != 0;
    }
    // The modal window of the given kind once it holds the keyboard.
    template <class W> static W* activeModal() {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        return w && w->isVisible() && w->isActiveWindow() ? w : nullptr;
    }
    // A step: once the settings dialog is open, Save, with a template whose reservation panel
    // the settings do not ask for; the message window tells so.
    static std::function<bool()> saveOnceOpen(QPointer<FrmCallSet>& dialog) {
        return [&dialog] {
            if (!(dialog = activeModal<FrmCallSet>()))
                return false;
            QMetaObject::invokeMethod(dialog->findChild<QCheckBox*>("chkReserve"), "click",
                                      Qt::QueuedConnection);
            QMetaObject::invokeMethod(dialog->findChild<QPushButton*>("CmdSave"), "click",
                                      Qt::QueuedConnection);
            return true;
        };
    }
    bool mapped(QWidget* w) const {
        return w &&
               nettest::runProgram("xwininfo", {"-id", hex(w->winId())}).contains("IsViewable");
    }

    static inline QProcess* wm_ = nullptr;
    static inline QString missing_;
    testenv::Drives drives_;
    QProcess hold_;
    std::unique_ptr<app::MainWindow> display_;
    std::unique_ptr<KeyWatch> watch_;
    bool ended_ = false;
};

} // namespace

TEST_F(UnderOpenbox, EscapeHeldOnTheSettingsDialogClosesItAndLeavesTheDisplayRunning) {
    QPointer<FrmCallSet> dialog;
    Script script({[&] {
                       dialog = activeModal<FrmCallSet>();
                       if (!dialog)
                           return false;
                       holdEscape();
                       return true;
                   },
                   [&] { return escapeReleased(); }});
    pressF2();
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.finished(); }, 30000));
    ASSERT_TRUE(script.done()) << "stopped at step " << script.step();
    QTest::qWait(200); // what the server sent before the release has been handled

    // The server did repeat the key, into the display once the dialog had closed.
    EXPECT_GE(watch_->pressesTo(display_.get()), 1) << "no repeat reached the display";
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible()) << "ESC closes the dialog";
    EXPECT_FALSE(ended_) << "the repeats of a held ESC ended the display";
    EXPECT_TRUE(mapped(display_.get()));
    EXPECT_FALSE(display_->settingsDialogOpen());

    // A fresh press still ends it.
    nettest::runProgram("xdotool", {"windowactivate", "--sync", hex(display_->winId())});
    nettest::runProgram("xdotool", {"key", "Escape"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended_; }, 10000)) << "a fresh ESC did not end it";
}

TEST_F(UnderOpenbox, EscapeHeldOnTheMessageWindowClosesOnlyIt) {
    QPointer<FrmCallSet> dialog;
    bool dialogOpenAfter = false, messageGone = false, displayKeptKeys = false;
    int repeatsToDialog = 0;
    Script script({saveOnceOpen(dialog),
                   [&] {
                       if (!activeModal<frmMsg>())
                           return false;
                       holdEscape();
                       return true;
                   },
                   [&] {
                       if (!escapeReleased())
                           return false;
                       // Seen from within the dialog's own loop, which the test's code waits
                       // behind.
                       repeatsToDialog = watch_->pressesTo(dialog);
                       dialogOpenAfter = dialog && dialog->isVisible();
                       messageGone = !QApplication::activeModalWidget() ||
                                     !qobject_cast<frmMsg*>(QApplication::activeModalWidget());
                       displayKeptKeys = display_->settingsDialogOpen();
                       screenshot("held-escape-message.png");
                       if (dialog)
                           QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
                       return true;
                   }});
    pressF2();
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.finished(); }, 30000));
    ASSERT_TRUE(script.done()) << "stopped at step " << script.step();

    EXPECT_GE(repeatsToDialog, 1) << "no repeat reached the settings dialog";
    EXPECT_TRUE(messageGone) << "ESC closes the message window";
    EXPECT_TRUE(dialogOpenAfter) << "the repeats closed the settings dialog below it";
    EXPECT_TRUE(displayKeptKeys);
    EXPECT_FALSE(ended_) << "the repeats of a held ESC ended the display";
}

// openbox offers a minimise button on every dialog, whatever the dialog asks for, and takes
// the dialog's main window down with it.
TEST_F(UnderOpenbox, AMinimisedDialogComesBackAtOnceWithTheDisplay) {
    QPointer<FrmCallSet> dialog;
    QProcess minimise;
    MinimiseWatch watch;
    bool sawMinimised = false, back = false;
    QString motifHints, allowed;
    Script script({[&] {
                       if (!(dialog = activeModal<FrmCallSet>()))
                           return false;
                       dialog->installEventFilter(&watch);
                       // Asked of a window manager that follows them: neither button.
                       motifHints = nettest::runProgram(
                           "xprop", {"-id", hex(dialog->winId()), "_MOTIF_WM_HINTS"});
                       allowed = nettest::runProgram(
                           "xprop", {"-id", hex(dialog->winId()), "_NET_WM_ALLOWED_ACTIONS"});
                       minimise.start("xdotool", {"windowminimize", hex(dialog->winId())});
                       return true;
                   },
                   [&] {
                       sawMinimised =
                           sawMinimised ||
                           nettest::runProgram("xprop", {"-id", hex(display_->winId()), "WM_STATE"})
                               .contains("Iconic");
                       if (minimise.state() != QProcess::NotRunning || !dialog ||
                           !dialog->isVisible() || dialog->isMinimized() ||
                           display_->isMinimized() || !mapped(dialog) || !mapped(display_.get()))
                           return false;
                       back = true;
                       screenshot("minimised-dialog-back.png");
                       QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
                       return true;
                   }});
    // The window manager's own record of the minimise, which may be undone before the test
    // looks: openbox marks the windows iconic while they are down. The spy watches from before
    // the dialog opens (its first line is the state as it is), so a quick undo is seen too.
    QProcess spy;
    spy.start("xprop", {"-spy", "-id", hex(display_->winId()), "WM_STATE"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.bytesAvailable() > 0; }, 10000))
        << "xprop -spy did not start";
    pressF2();
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.finished(); }, 30000));
    spy.terminate();
    spy.waitForFinished(3000);
    sawMinimised = sawMinimised || watch.seen || spy.readAll().contains("Iconic");

    EXPECT_TRUE(back) << "the dialog did not come back, or the display with it";
    EXPECT_TRUE(sawMinimised) << "openbox did not minimise the dialog and its display";
    const QStringList mwm = motifHints.section('=', 1).split(',');
    ASSERT_GE(mwm.size(), 2) << motifHints.toStdString();
    const uint functions = mwm[1].trimmed().toUInt(nullptr, 16);
    EXPECT_EQ(functions & (0x08 | 0x10), 0u) << "minimise or maximise asked for";
    EXPECT_FALSE(allowed.contains("MAXIMIZE")) << allowed.toStdString();
    EXPECT_FALSE(ended_);
    EXPECT_TRUE(mapped(display_.get()));
}

TEST_F(UnderOpenbox, AMinimisedMessageWindowComesBack) {
    QPointer<FrmCallSet> dialog;
    QPointer<frmMsg> message;
    QProcess minimise;
    bool back = false;
    Script script({saveOnceOpen(dialog),
                   [&] {
                       if (!(message = activeModal<frmMsg>()))
                           return false;
                       minimise.start("xdotool", {"windowminimize", hex(message->winId())});
                       return true;
                   },
                   [&] {
                       // The message closes by itself after three seconds; until then it shows.
                       if (minimise.state() != QProcess::NotRunning)
                           return false;
                       back = message && message->isVisible() && !message->isMinimized() &&
                              !dialog->isMinimized() && !display_->isMinimized() &&
                              mapped(message) && mapped(display_.get());
                       if (!back && message)
                           return false;
                       if (dialog)
                           QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
                       return true;
                   }});
    pressF2();
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.finished(); }, 30000));
    EXPECT_TRUE(back) << "the message window stayed down";
    EXPECT_FALSE(ended_);
}

// A new site's first start as an installer makes it: the package's program, a fresh user with
// no files at all, a television's screen. The first thing it says names the setup database and
// where it was looked for, and every line on standard error carries the one time stamp.
TEST(FirstStartOnATelevision, TheErrorTellsWhereTheSetupDatabaseBelongs) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server of its own (tests/support/with_xvfb.sh)";
    testenv::Drives drives;
    QProcess display;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KOVCALL_DRIVES", drives.root());
    env.insert("XDG_STATE_HOME", drives.stateHome());
    display.setProcessEnvironment(env);
    display.setWorkingDirectory(QDir::tempPath()); // a folder with no clinic files in it
    display.start(testenv::binDir() + "/kovcall", {});
    ASSERT_TRUE(display.waitForStarted());
    QString err;
    const QString hint = QString("C:\\Kov\\Setup.mdb was not found at %1: link the clinic's Kov "
                                 "folder to %2")
                             .arg(drives.path("c/Kov/Setup.mdb"), drives.path("c/Kov"));
    const bool told = QTest::qWaitFor(
        [&] {
            err += QString::fromUtf8(display.readAllStandardError());
            return err.contains(hint);
        },
        30000);
    // The main window comes three seconds after the start-up window; the message stays.
    const bool shown = QTest::qWaitFor(
        [&] {
            return !nettest::runProgram("xdotool",
                                        {"search", "--all", "--onlyvisible", "--pid",
                                         QString::number(display.processId()), "--name", "^Kov "})
                        .isEmpty();
        },
        20000);
    QTest::qWait(500);
    screenshot("first-start-television.png");
    // The status file follows within a second or so.
    testenv::ToolRun status;
    const bool statusTold = QTest::qWaitFor(
        [&] {
            status = testenv::runTool("kovcall", {"--status"});
            return status.output.contains("What to do:");
        },
        10000);
    display.terminate();
    display.waitForFinished(10000);
    err += QString::fromUtf8(display.readAllStandardError());

    ASSERT_TRUE(told) << err.toStdString();
    EXPECT_TRUE(shown) << "the main window did not come up";
    const QString year = QDate::currentDate().toString("yyyy");
    EXPECT_TRUE(err.contains(u("파일을 찾을 수 없습니다. / (C:\\DudAruvAR\\%1.mdb)").arg(year)))
        << err.toStdString();
    EXPECT_FALSE(err.contains(QDir::tempPath() + "/" + year + ".mdb"))
        << "looked for in the folder it was started from";
    const QRegularExpression stamped("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d kovcall: \\S");
    for (const QString& line : err.split('\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(stamped.match(line).hasMatch()) << line.toStdString();
    EXPECT_TRUE(statusTold);
    EXPECT_TRUE(status.output.contains(
        QRegularExpression("What to do: +" + QRegularExpression::escape(hint))))
        << status.output.toStdString();
}
