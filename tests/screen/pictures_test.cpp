/*
 * Runs the picture tool that installs default pictures and checks what it leaves behind. Every
 * background the display selects, for each configuration, mode and timed change, must be 1024 x
 * 768 with a black opening. Captions, names, times and the ticker must have enough contrast
 * wherever the window shape shows them. The call and confirmation pictures must have fixed sizes.
 * A site's own pictures, in any letter case, are kept; a second run writes nothing; and a run
 * without a folder is refused with a usage message.
 */
#include "config/kovcall.h"
#include "screen/background.h"
#include "screen/layout.h"
#include "screen/units.h"
#include "screen/window_shapes.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRegion>
#include <gtest/gtest.h>

#include <cmath>

using screen::px;

namespace {

using testenv::ToolRun;

// The picture tool run as an installer runs it, on a Windows folder name below the drives.
ToolRun runTool(const QString& folder) {
    // The folder is passed as a Windows path, which the tool resolves below the test drives.
    return testenv::runTool("kovcall-pictures", {folder});
}

// Relative luminance in the usual sRGB form: each channel is scaled to 0..1, linearised, and
// weighted. White gives 1 and black gives 0.
double luminance(QColor c) {
    auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The ratio runs from 1 for equal colours to 21 for black on white: (1 + 0.05) / (0 + 0.05). The
// 0.05 keeps black from dividing by zero; the checks below ask for 4.5 or 7.
double contrast(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The display's configurations whose pictures the tool must provide.
struct Config {
    const char* digits;
    int templ;
    bool reserve;
};
// digits lists the rooms, templ the template and reserve whether reservations are kept apart. For
// example, {"24", 4, true} is rooms 2 and 4 on template 4 with separate reservation panels.
const Config Configs[] = {
    {"1", 1, false},    {"1", 2, true},  {"3", 3, true},   {"12", 1, false}, {"12", 2, true},
    {"12", 3, false},   {"24", 4, true}, {"12", 5, false}, {"12", 6, true},  {"123", 1, false},
    {"1234", 1, false}, {"12", 1, true}, {"1", 1, true},
};

class PicturesTest : public ::testing::Test {
protected:
    void SetUp() override { QDir().mkpath(drives.path("c/DudAruvAR/Background")); }
    QString folder() const { return drives.path("c/DudAruvAR/Background"); }
    testenv::Drives drives;
};

} // namespace

TEST_F(PicturesTest, EveryPictureTheDisplayLoadsIsThereAndFitsTheLayout) {
    const ToolRun run = runTool("C:\\dudaruvar\\background");
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    QLabel img;
    config::Settings settings;
    screen::Background back(settings, &img);
    back.setChangeMinutes(0); // every tick turns to the change picture
    for (const Config& c : Configs) {
        settings.roomDigits = c.digits;
        settings.templateNo = c.templ;
        settings.reservationsApart = c.reserve;
        const int n = int(strlen(c.digits));
        for (const char* mode : {"bar", "channel"}) {
            for (bool change : {false, true}) {
                // The mode is set on every pass. In the pass with change, one tick then turns to
                // the change picture, so each configuration covers four pictures.
                back.setMode(mode);
                if (change)
                    back.Timer5_Timer();
                const std::string what = back.currentName().toStdString();
                ASSERT_FALSE(img.pixmap().isNull()) << what;
                const QImage pic = img.pixmap().toImage();
                ASSERT_EQ(pic.size(), QSize(1024, 768)) << what;

                // The TV picture's opening is dark.
                EXPECT_EQ(QColor(pic.pixel(512, 325)), QColor(Qt::black)) << what;
                if (QString(mode) == "channel") {
                    EXPECT_EQ(QColor(pic.pixel(300, 700)), QColor(Qt::black)) << what;
                }

                // White captions and black names read well where the display puts them and the
                // mode's window shape shows them.
                QRegion visible;
                // The mode's window shape rectangles make up the only area the screen shows.
                for (const QRect& r :
                     screen::WindowShapeRects(n, c.templ, mode == QLatin1String("channel")))
                    visible += r;
                // A point outside the window shape is never on screen, so only visible points must
                // meet the contrast minimum.
                auto check = [&](QPoint at, QColor text, double least, const char* what2, int k) {
                    if (visible.contains(at)) {
                        EXPECT_GE(contrast(pic.pixel(at), text), least)
                            << what << " " << what2 << " " << k;
                    }
                };
                for (const screen::PanelPlace& pl : screen::TemplatePlaces(n, c.templ)) {
                    // Samples a point a few pixels inside each caption, name and time position,
                    // converted from design units to pixels.
                    check({px(pl.caption().x()) + 12, px(pl.caption().y()) + 12}, Qt::white, 4.5,
                          "caption", 0);
                    for (int k = 1; k <= pl.rows; ++k) {
                        check({px(pl.name(k).x()) + 10, px(pl.name(k).y()) + 10}, Qt::black, 7,
                              "name", k);
                        check({px(pl.time(k).x()) + 10, px(pl.time(k).y()) + 6}, Qt::black, 7,
                              "time", k);
                    }
                }
                // The ticker's text colour reads on its bar.
                const QRect ticker = QString(mode) == "channel"
                                         ? screen::pxRect(8950, 9800, 5900, 800)
                                         : screen::pxRect(2100, 10100, 11190, 800);
                // The ticker's centre pixel is checked against its text colour, 3, 106, 135, at
                // the lower minimum of 4.5.
                EXPECT_GE(contrast(pic.pixel(ticker.center()), QColor(3, 106, 135)), 4.5) << what;
            }
        }
    }

    const struct {
        const char* file;
        QSize size;
    } calls[] = {{"CallBg.gif", {463, 43}},
                 {"CallBg0.gif", {463, 43}},
                 {"Call_b.gif", {500, 400}},
                 {"Call_b0.gif", {500, 400}},
                 // The confirmation window's backgrounds and its button.
                 {"MsgBg1.gif", {368, 87}},
                 {"MsgBg2.gif", {368, 135}},
                 {"MsgBg3.gif", {368, 185}},
                 {"MsgBg4.gif", {368, 363}},
                 {"MsgBtn.gif", {47, 18}}};
    for (const auto& c : calls) {
        // Each picture is loaded through the display's own loader with the Windows path, as the
        // display would load it.
        const QPixmap pm = screen::LoadPicture(QString("C:\\DudAruvAR\\background\\") + c.file);
        ASSERT_FALSE(pm.isNull()) << c.file;
        EXPECT_EQ(pm.size(), c.size) << c.file;
    }
    // The popup's yellow name and the panel's blue name read on their pictures.
    const QImage popup = screen::LoadPicture("C:\\DudAruvAR\\background\\Call_b.gif").toImage();
    EXPECT_GE(contrast(popup.pixel(200, 120), QColor(255, 255, 0)), 7);
    const QImage bar = screen::LoadPicture("C:\\DudAruvAR\\background\\CallBg0.gif").toImage();
    EXPECT_GE(contrast(bar.pixel(40, 22), QColor(0, 43, 254)), 4.5);
}

TEST_F(PicturesTest, ASitesOwnPicturesAreNeverReplaced) {
    // The site's pictures, spelled in other letter cases.
    drives.write("c/DudAruvAR/Background/BG2_1_BAR.GIF", "site picture");
    drives.write("c/DudAruvAR/Background/Call_b.gif", "site popup");
    const ToolRun first = runTool(folder());
    ASSERT_EQ(first.exitCode, 0);
    EXPECT_EQ(drives.read("c/DudAruvAR/Background/BG2_1_BAR.GIF"), "site picture");
    EXPECT_EQ(drives.read("c/DudAruvAR/Background/Call_b.gif"), "site popup");
    // No lower-case copy is added beside the site's upper-case file, and the tool reports it as
    // kept. Pictures the site lacks, such as bg2_1_bar_o.gif, are still written.
    EXPECT_FALSE(QFile::exists(folder() + "/bg2_1_bar.gif"));
    EXPECT_TRUE(first.output.contains("kept     bg2_1_bar.gif"));
    EXPECT_TRUE(QFile::exists(folder() + "/bg2_1_bar_o.gif"));

    // A second run keeps everything the first one wrote, byte for byte.
    const QByteArray written = drives.read("c/DudAruvAR/Background/bg1_1_bar.gif");
    ASSERT_FALSE(written.isEmpty());
    QFile f(folder() + "/bg1_1_bar.gif");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("edited by the site");
    f.close();
    const ToolRun second = runTool(folder());
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.output.contains("0 written"));
    EXPECT_EQ(drives.read("c/DudAruvAR/Background/bg1_1_bar.gif"), "edited by the site");
    // No half-written files are left behind.
    EXPECT_TRUE(
        QDir(folder()).entryList({".kovcall-picture-*"}, QDir::Hidden | QDir::Files).isEmpty());
}

TEST_F(PicturesTest, WrongUseIsRefused) {
    // Without a folder argument, the tool exits with code 2 and prints a usage message.
    const ToolRun run = testenv::runTool("kovcall-pictures", {});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.output.contains("usage"));
}
