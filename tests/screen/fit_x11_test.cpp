// The display fitted to a television larger than its 1024 x 768 design ([화면크기설정] 화면맞춤),
// on an X server of the television's size (see CMakeLists.txt): what the server holds and where
// the elements stand, against the design's tables scaled by one factor.
#include "app/call_presenter.h"
#include "app/main_window.h"
#include "app/screen_modes.h"
#include "app/startup_sequence.h"
#include "config/kovcall.h"
#include "config/settings.h"
#include "platform/codepage.h"
#include "platform/winpath.h"
#include "platform/x11_windows.h"
#include "screen/background.h"
#include "screen/call_popup.h"
#include "screen/layout.h"
#include "screen/room_panels.h"
#include "screen/ticker.h"
#include "screen/units.h"
#include "screen/window_shapes.h"
#include "settings_dialog/frm_call_set.h"
#include "tests/support/test_env.h"

#include "pictures/default_pictures.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Converts UTF-8 literals to QString, so the Korean settings keys and names in this file reach Qt
// intact.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// The screen, its factor and where the scaled design stands on it, computed from the screen
// alone.
struct Fit {
    QSize screen;
    double s = 1;
    double left = 0, top = 0;

    // The factor is the smaller of the two ratios, so the whole 1024 x 768 design fits, and the
    // leftover space is split evenly on both sides. For a 1920 x 1080 screen: s = min(1.875,
    // 1.40625) = 1.40625, the design becomes 1440 x 1080, left = (1920 - 1440) / 2 = 240 and top =
    // 0.
    static Fit ofScreen() {
        Fit f;
        f.screen = QGuiApplication::primaryScreen()->geometry().size();
        f.s = std::min(f.screen.width() / 1024.0, f.screen.height() / 768.0);
        f.left = (f.screen.width() - 1024 * f.s) / 2;
        f.top = (f.screen.height() - 768 * f.s) / 2;
        return f;
    }
    // A rectangle in pixels of the 1024 x 768 design, where it must show on the screen.
    QRectF on(const QRectF& design) const {
        return {left + design.x() * s, top + design.y() * s, design.width() * s,
                design.height() * s};
    }
    // Takes a rectangle in design units of fifteen per pixel. Integer division drops any remainder
    // before scaling, so 240, 9600, 1245, 315 become the pixels 16, 640, 83, 21.
    QRectF onUnits(int l, int t, int w, int h) const {
        return on(QRectF(l / 15, t / 15, w / 15, h / 15));
    }
};

// Every edge within one pixel.
::testing::AssertionResult near(const QRect& actual, const QRectF& expected) {
    // All four edges are compared, not position and size, so a one-pixel shift and a one-pixel
    // size error each count as a distance of one. The QRect's far edges are built as x + width and
    // y + height to match QRectF::right() and bottom(), because QRect::right() is one less.
    const double d =
        std::max({std::abs(actual.x() - expected.x()), std::abs(actual.y() - expected.y()),
                  std::abs(actual.x() + actual.width() - expected.right()),
                  std::abs(actual.y() + actual.height() - expected.bottom())});
    if (d <= 1.0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x() << "," << actual.y() << " " << actual.width() << "x"
           << actual.height() << ") is " << d << " px from (" << expected.x() << "," << expected.y()
           << " " << expected.width() << "x" << expected.height() << ")";
}
::testing::AssertionResult near(const QPoint& actual, const QPointF& expected) {
    // A point is checked as an empty rectangle at that point, so the four distances reduce to the
    // x and y differences.
    return near(QRect(actual, QSize(0, 0)), QRectF(expected, QSizeF(0, 0)));
}

// toAlignedRect takes the smallest integer rectangle holding the enlarged one, so the result is
// never smaller than the exact rectangle grown by the given amount.
QRect grown(const QRectF& r, double by) {
    return QRectF(r.adjusted(-by, -by, by, by)).toAlignedRect();
}
// Left and top are rounded up and right and bottom rounded down, and one is subtracted because a
// QRect made from two points includes its bottom right pixel. The result lies wholly inside the
// exact shrunk rectangle. Example: 10.5 to 20.5 shrunk by 1 is 11.5 to 19.5, which keeps pixels 12
// through 18.
QRect shrunk(const QRectF& r, double by) {
    const QRectF in = r.adjusted(by, by, -by, -by);
    return QRect(QPoint(int(std::ceil(in.left())), int(std::ceil(in.top()))),
                 QPoint(int(std::floor(in.right())) - 1, int(std::floor(in.bottom())) - 1));
}

// Gives geometry relative to the top-level window, so nested panels compare against design
// positions measured from the window's corner.
QRect onWindow(const QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

class FitX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X server (ctest starts one of the television's size)";
        fit = Fit::ofScreen();
        // Run on the server the test was registered for, not a 1024 x 768 one by mistake.
        const QString wanted = qEnvironmentVariable("KOVCALL_FIT_SCREEN");
        // When the environment names the expected screen size, a server of another size fails here
        // at once. Otherwise every position check would run against the wrong factor.
        if (!wanted.isEmpty()) {
            ASSERT_EQ(QString("%1x%2").arg(fit.screen.width()).arg(fit.screen.height()), wanted);
        }
    }
    // Puts the scale set through screen::setScale back to one, so later tests in the same process
    // start from the unscaled design.
    void TearDown() override { screen::setScale(1.0); }

    // A main window loaded from the settings, with the default pictures, shown without its
    // start-up stage.
    std::unique_ptr<app::MainWindow> display(const QString& settings) {
        // The previous drives are released before new ones are made. Each call therefore starts
        // from fresh drives that hold only this settings file and the default pictures.
        drives.reset();
        drives = std::make_unique<testenv::Drives>();
        // The settings text is converted to code page 949 before writing, so the Korean section
        // and key names are stored in that encoding.
        drives->write("c/dudaruvar/KovCall.ini", platform::toCp949(settings));
        pictures::WriteDefaultSet(platform::localPath("C:\\DudAruvAR\\background"));
        auto w = std::make_unique<app::MainWindow>();
        EXPECT_TRUE(w->load());
        // Skipping the start-up stage lets positions be checked right after showing. The exposure
        // wait makes sure the X server has mapped the window before its shape or pixels are read.
        w->startup()->skip();
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }
    // Builds a settings text with fitting on, the template number, and one room line per digit.
    // For example, digits "12" with t = 3 give template 3 and entries for rooms 1 and 2.
    static QString rooms(const QString& digits, int t) {
        QString s =
            u("[화면크기설정]\r\n화면맞춤=1\r\n[템플릿설정]\r\n템플릿번호=%1\r\n[진료실설정]\r\n")
                .arg(t);
        for (QChar d : digits)
            s += u("진료실%1=1\r\n").arg(d);
        return s;
    }

    Fit fit;
    std::unique_ptr<testenv::Drives> drives;
};

TEST_F(FitX11, TheServerHoldsEveryShapeScaledWithTheEdgesCovered) {
    struct Case {
        const char* rooms;
        int t;
    } cases[] = {{"1", 1},  {"1", 3},   {"12", 1},  {"12", 3},
                 {"12", 5}, {"123", 1}, {"123", 2}, {"1234", 1}};
    const QRectF design = fit.on(QRectF(0, 0, 1024, 768));
    const QRegion screenArea(QRect(QPoint(0, 0), fit.screen));
    for (const auto& c : cases) {
        auto w = display(rooms(c.rooms, c.t));
        // The fitted window spans the whole screen, not just the scaled design, so the margins
        // belong to the window and are governed by its shape.
        ASSERT_EQ(w->geometry(), QRect(QPoint(0, 0), fit.screen)) << "the window covers the screen";
        const int n = int(strlen(c.rooms));
        for (bool channel : {false, true}) {
            const QList<QRect> table = screen::WindowShapeRects(n, c.t, channel);
            // Within a pixel: all of the table's rectangles shrunk by one and the edges beside the
            // design are shown, nothing beyond the rectangles grown by one.
            QRegion inner = screenArea - QRegion(grown(design, 1));
            // inner starts as the screen minus the design grown by one, so the side margins must
            // be held by the server. outer starts as the screen minus the design shrunk by one, so
            // nothing inside the design may be held beyond the shape rectangles. The one-pixel
            // slack absorbs rounding of scaled coordinates.
            QRegion outer = screenArea - QRegion(shrunk(design, 1));
            // Each of the table's design rectangles is scaled by the same factor. The server's
            // region must contain the shrunk copy and stay within the grown copy.
            for (const QRect& r : table) {
                inner += shrunk(fit.on(r), 1);
                outer += grown(fit.on(r), 1);
            }
            if (table.isEmpty())
                inner = outer = screenArea; // no shape: the whole window
            // The shape may reach the server some time after showing or a mode switch, so this is
            // polled for up to two seconds. The held region must cover all of inner and lie wholly
            // inside outer.
            const auto fits = [&] {
                const QRegion held = testenv::serverShape(w.get());
                return (inner - held).isEmpty() && (held - outer).isEmpty();
            };
            ASSERT_TRUE(QTest::qWaitFor(fits, 2000))
                << c.rooms << "/" << c.t << (channel ? " channel" : " bar");
            // The first pass checks the bar mode's shape. Switching here makes the second pass
            // check the channel mode's shape.
            w->screenModes()->switchMode();
        }
    }
}

TEST_F(FitX11, EveryElementStandsWhereTheDesignPutsItScaled) {
    for (const char* digits : {"1", "12", "1234"}) {
        SCOPED_TRACE(digits);
        const int n = int(strlen(digits));
        auto w = display(rooms(digits, 1) +
                         u("[대기환자표시]\r\n접수시간=1\r\n[로고설정]\r\n로고사용=1\r\n"));
        auto* panels = w->roomPanels();
        for (const screen::PanelPlace& pl : screen::TemplatePlaces(n, 1)) {
            // Panel numbers come from the position's room digit, with four added for a reservation
            // panel. A reservation place whose digit maps to panel 2 is therefore panel 6.
            const int p =
                KovCall::PanelOfDigit(QChar(digits[pl.position - 1])) + (pl.reservation ? 4 : 0);
            const QPoint cap = pl.caption();
            EXPECT_TRUE(near(onWindow(panels->lblJin(p)).topLeft(),
                             fit.onUnits(cap.x(), cap.y(), 0, 0).topLeft()))
                << "caption " << p;
            const QRect box = pl.box();
            EXPECT_TRUE(near(onWindow(panels->pnlNm(p)),
                             fit.onUnits(box.x(), box.y(), box.width(), box.height())))
                << "box " << p;
            // Row labels are named panel times 100 plus the row, so row 3 of panel 2 is 203.
            for (int k = 1; k <= pl.rows; ++k) {
                EXPECT_TRUE(near(onWindow(panels->lblNm(p * 100 + k)).topLeft(),
                                 fit.onUnits(pl.name(k).x(), pl.name(k).y(), 0, 0).topLeft()))
                    << "name " << p * 100 + k;
                EXPECT_TRUE(near(onWindow(panels->lblNo(p * 100 + k)).topLeft(),
                                 fit.onUnits(pl.time(k).x(), pl.time(k).y(), 0, 0).topLeft()))
                    << "time " << p * 100 + k;
            }
        }
        // The TV opening is given in design pixels, from 191, 25 to 992, 625, which is 801 x 600
        // before scaling.
        EXPECT_TRUE(near(onWindow(w->findChild<QWidget*>("pnlImgBack")),
                         fit.on(QRectF(191, 25, 992 - 191, 625 - 25))))
            << "TV opening";
        EXPECT_TRUE(near(onWindow(w->findChild<QWidget*>("cmdMnuView")),
                         fit.onUnits(240, 9600, 1245, 315)));
        EXPECT_TRUE(near(onWindow(w->findChild<QWidget*>("pnlLogo")),
                         fit.onUnits(13725, 9795, 1400, 1400)));
        auto* ticker = w->findChild<screen::Ticker*>("pnlHosInfo");
        EXPECT_TRUE(near(onWindow(ticker), fit.onUnits(2100, 10100, 11190, 800))) << "bar";
        // The channel mode moves the ticker, so the same widget is checked again at the channel
        // place.
        w->screenModes()->switchMode();
        EXPECT_TRUE(near(onWindow(ticker), fit.onUnits(8950, 9800, 5900, 800))) << "channel";
        // The background fills the design: the design's own 1024 x 768 picture, scaled.
        const QPixmap back = w->findChild<QLabel*>("ImgBack")->pixmap();
        // The picture is measured by its device-independent size, so a pixmap with a device pixel
        // ratio above one still compares in logical pixels against the scaled 1024 x 768 design.
        EXPECT_TRUE(near(QRect(onWindow(w->findChild<QWidget*>("ImgBack")).topLeft(),
                               back.deviceIndependentSize().toSize()),
                         fit.on(QRectF(0, 0, 1024, 768))));
    }
}

TEST_F(FitX11, TheEdgesShowTheBackgroundsEdgeColour) {
    auto w = display(rooms("12", 1));
    const QImage picture(platform::localPath("C:\\DudAruvAR\\background\\bg2_1_bar.gif"));
    ASSERT_FALSE(picture.isNull());
    const QColor edge = screen::EdgeColour(picture);
    EXPECT_LT(edge.lightness(), 64) << "the default pictures have a dark frame";
    // Samples are taken on the middle row, well away from any corner of the design.
    const int middle = fit.screen.height() / 2;
    // The design is narrower than a 16:9 screen: edges left and right.
    ASSERT_GT(fit.left, 2);
    // Samples are the first column, two pixels left of where the design begins, and the last
    // column. fit.left is truncated to an int, so subtracting two keeps the sample in the margin.
    const QList<int> edges{0, int(fit.left) - 2, fit.screen.width() - 1};
    QImage shot;
    // grabWindow(0) grabs the whole screen as the server shows it, so the samples include the
    // margins outside the design.
    auto edgesShown = [&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        for (int x : edges)
            if (QColor(shot.pixel(x, middle)) != edge)
                return false;
        return true;
    };
    // Polled for up to ten seconds because drawing may lag behind showing. The loop after it then
    // reports each column that still differs.
    EXPECT_TRUE(QTest::qWaitFor(edgesShown, 10000));
    for (int x : edges)
        EXPECT_EQ(QColor(shot.pixel(x, middle)), edge) << x;
}

TEST_F(FitX11, TheSavedPlaceIsKeptInUnitsOfTheDesign) {
    auto w =
        display(rooms("12", 1) + u("[FormSet]\r\nLeft=1500\r\nTop=750\r\n"
                                   "[종료시프로그램위치값설정]\r\n종료시마다저장여부0=True\r\n"));
    // Left 1500 and Top 750 are in design units, that is 100 and 50 pixels. The window is placed
    // at these values times the factor, with no margin added.
    EXPECT_TRUE(near(w->pos(), QPointF(100 * fit.s, 50 * fit.s)));
    // After Escape, the place read back from the file must be the same design units, not the
    // scaled screen position.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    const config::SettingsFile file = config::SettingsFile::read();
    EXPECT_EQ(file.text(config::keys::WindowLeft), "1500");
    EXPECT_EQ(file.text(config::keys::WindowTop), "750");
}

TEST_F(FitX11, TheCallPopupIsScaledAndCentredOnTheDesign) {
    auto w = display(rooms("12", 1));
    ASSERT_EQ(w->settings().callPlace, config::CallPlace::Popup) << "the first start's choice";
    w->callPresenter()->present(u("홍길동"), "1");
    QWidget* popup = w->callPopup()->popup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    const QRectF design = fit.on(QRectF(0, 0, 1024, 768));
    // The popup's 500 x 400 design size is scaled, centred on the scaled design and raised by 20
    // design pixels. With factor 1.40625 on 1920 x 1080, it is 703.125 x 562.5, centred at x 960
    // and y 540 - 28.125.
    const QSizeF size(500 * fit.s, 400 * fit.s);
    const QRectF expected(design.center().x() - size.width() / 2,
                          design.center().y() - size.height() / 2 - 20 * fit.s, size.width(),
                          size.height());
    EXPECT_TRUE(near(popup->geometry(), expected));
    auto* name = popup->findChild<QLabel*>("lblCallNm");
    EXPECT_EQ(name->text(), u("홍길동"));
    // The name is whole inside the popup's picture.
    EXPECT_TRUE(QRect(QPoint(0, 0), popup->size()).contains(onWindow(name)));
    // The label must be at least as wide as its text asks for, so the scaled font does not clip
    // the name.
    EXPECT_GE(name->width(), name->sizeHint().width());
    // On top of the fitted window: the screen shows the popup as it draws itself.
    const QImage drawn = popup->grab().toImage();
    // Samples the name's centre and two corners, each set 5 pixels in from the popup's edges.
    const QList<QPoint> points{onWindow(name).center(), QPoint(5, 5),
                               QPoint(popup->width() - 5, popup->height() - 5)};
    QImage shown;
    auto sameOnScreen = [&] {
        shown = QGuiApplication::primaryScreen()
                    ->grabWindow(0, popup->x(), popup->y(), popup->width(), popup->height())
                    .toImage();
        // Sizes must match before pixels are compared, since pixel() outside an image's bounds is
        // not valid.
        if (shown.size() != drawn.size())
            return false;
        for (const QPoint& at : points)
            if (shown.pixel(at) != drawn.pixel(at))
                return false;
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(sameOnScreen, 10000));
    ASSERT_EQ(shown.size(), drawn.size());
    for (const QPoint& at : points)
        EXPECT_EQ(QColor(shown.pixel(at)), QColor(drawn.pixel(at))) << at.x() << "," << at.y();
}

TEST_F(FitX11, WithoutTheSectionTheWrittenSizeStays) {
    auto w =
        display(u("[템플릿설정]\r\n템플릿번호=1\r\n[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n"));
    // Without the fit section, the window keeps the design's 1024 x 768 at the origin. The button
    // stays at its unscaled place: 240, 9600, 1245, 315 in units are 16, 640, 83, 21 in pixels.
    EXPECT_EQ(w->geometry(), QRect(0, 0, 1024, 768));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return testenv::serverShape(w.get()) == screen::WindowShape(2, 1, false); }, 2000));
    EXPECT_EQ(w->findChild<QPushButton*>("cmdMnuView")->geometry(), QRect(16, 640, 83, 21));
}

TEST_F(FitX11, ASaveInTheSettingsDialogFitsAtOnce) {
    auto w =
        display(u("[템플릿설정]\r\n템플릿번호=1\r\n[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n"));
    ASSERT_EQ(w->geometry(), QRect(0, 0, 1024, 768));
    // The same window is first switched to fitting and then back off.
    for (const char* value : {"1", "0"}) {
        SCOPED_TRACE(value);
        bool saved = false;
        // The settings dialog is modal, so the F2 key click below returns only once it closes.
        // This timer fires inside that nested loop and does the clicks.
        QTimer::singleShot(500, [&] {
            auto* dialog = qobject_cast<FrmCallSet*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "F2 did not open the settings dialog";
            dialog->showTab(4);
            // On the caption: the control answers there, not in the empty width after it.
            auto* option = dialog->findChild<QRadioButton*>(QString("OptScreenFit") + value);
            QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
            // A failing ASSERT inside the lambda only returns from the lambda. saved records that
            // the handler got this far, and the check after F2 turns such a failure into a failed
            // test.
            saved = true;
            QTest::mouseClick(dialog->findChild<QPushButton*>("CmdSave"), Qt::LeftButton);
        });
        QTest::keyClick(w.get(), Qt::Key_F2);
        ASSERT_TRUE(saved);
        // The test waits until the window re-enables updates, which the checks below take as the
        // end of the rearrangement.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->updatesEnabled(); }, 8000));
        const bool fitted = QString(value) == "1";
        // With fitting off, the expected places use factor one and no margins, so the same unit
        // positions map straight to design pixels.
        const Fit now = fitted ? fit : Fit{fit.screen, 1.0, 0, 0};
        EXPECT_EQ(w->geometry(), QRect(QPoint(0, 0), fitted ? fit.screen : QSize(1024, 768)));
        EXPECT_TRUE(near(onWindow(w->findChild<QWidget*>("cmdMnuView")),
                         now.onUnits(240, 9600, 1245, 315)));
        const QRect box = screen::TemplatePlaces(2, 1).first().box();
        EXPECT_TRUE(near(onWindow(w->roomPanels()->pnlNm(1)),
                         now.onUnits(box.x(), box.y(), box.width(), box.height())));
        EXPECT_TRUE(near(onWindow(w->findChild<QWidget*>("pnlHosInfo")),
                         now.onUnits(2100, 10100, 11190, 800)));
    }
}

} // namespace
