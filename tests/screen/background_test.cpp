/*
 * Checks Background, which names and shows a picture on the ImgBack label from the room count,
 * template, reservation setting and mode. As Timer5_Timer ticks pass the configured minutes, it
 * swaps to the change picture, whose name ends in _o. It also checks ScreenInit, which shows or
 * hides the logo and hides the call panel and the panel elements. Pictures are single-colour
 * images written below the test drives folder, so one pixel tells which file is shown.
 */
#include "screen/background.h"
#include "screen/units.h"
#include "tests/screen/screen_fixture.h"

#include <QImage>
#include <QPainter>

namespace {

// A small picture with a colour of its own, so a test can tell which file is shown.
void picture(const testenv::Drives& drives, const QString& relative, QSize size, QColor colour) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    const QString path = drives.path(relative);
    QDir().mkpath(QFileInfo(path).path());
    // A .gif name is given PNG data; other names take their format from the extension.
    ASSERT_TRUE(img.save(path, relative.endsWith(".gif") ? "PNG" : nullptr));
}

QColor shownColour(const QLabel* l) {
    // Returns an invalid QColor when the label has no pixmap, which no solid picture's colour
    // matches.
    return l->pixmap().isNull() ? QColor() : QColor(l->pixmap().toImage().pixel(0, 0));
}

} // namespace

class BackgroundTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        img = new QLabel(window.get());
        img->setObjectName("ImgBack");
        img->setGeometry(0, 0, 1024, 768);
        // Background is given current, and tests change roomDigits and settings after
        // construction; the next name follows those changes.
        back = std::make_unique<screen::Background>(current, img);
        // Two rooms give the bg2_ prefix that the later tests expect.
        current.roomDigits = "12";
    }
    // The site's folder is spelled otherwise than the program names it.
    void sitePicture(const char* name, QColor colour, QSize size = {1024, 768}) {
        picture(drives, QString("c/dudaruvar/BackGround/") + name, size, colour);
    }
    QLabel* img = nullptr;
    std::unique_ptr<screen::Background> back;
};

TEST_F(BackgroundTest, NamesFollowRoomsTemplateReservationsAndMode) {
    const struct {
        const char* digits;
        const char* templ;
        const char* reserve;
        const char* mode;
        const char* name;
    } cases[] = {
        {"12", "1", "", "bar", "bg2_1_bar"},
        {"3", "2", "1", "channel", "bg1_2re_channel"},
        {"1234", "1", "0", "bar", "bg4_1_bar"},
        {"0", "3", "1", "bar", "bg1_3re_bar"},
        // The template is a number, whatever the file spelled: the arrangement's own.
        {"12", " 02", "", "channel", "bg2_2_channel"},
    };
    // The name is bg, the room count (the all-rooms digit 0 counts as one), an underscore, the
    // template as an integer, re when reservations are shown apart (1), then an underscore and the
    // mode.
    for (const auto& c : cases) {
        settings((std::string("[템플릿설정]\r\n템플릿번호=") + c.templ +
                  "\r\n[예약환자보일설정]\r\n따로보이기=" + c.reserve + "\r\n")
                     .c_str());
        current.roomDigits = c.digits;
        back->setMode(c.mode);
        EXPECT_EQ(back->currentName(), c.name);
    }
}

TEST_F(BackgroundTest, PictureIsShownAtItsOwnSize) {
    sitePicture("bg2_1_bar.gif", QColor(10, 60, 90), {800, 600});
    back->setMode("bar");
    ASSERT_FALSE(img->pixmap().isNull());
    // An 800 by 600 picture is not stretched to the 1024 by 768 label.
    EXPECT_EQ(img->pixmap().size(), QSize(800, 600));
    EXPECT_EQ(shownColour(img), QColor(10, 60, 90));
}

TEST_F(BackgroundTest, MissingPictureShowsNothing) {
    sitePicture("bg2_1_bar.gif", QColor(10, 60, 90));
    back->setMode("bar");
    ASSERT_FALSE(img->pixmap().isNull());
    back->setMode("channel"); // no channel picture at this site
    // A missing file clears the label, but the name still follows the new mode.
    EXPECT_TRUE(img->pixmap().isNull());
    EXPECT_EQ(back->currentName(), "bg2_1_channel");
}

TEST_F(BackgroundTest, AMissingChangePictureKeepsThePictureOnScreen) {
    sitePicture("bg2_1_bar.gif", QColor(10, 60, 90)); // no bg2_1_bar_o.gif at this site
    back->setChangeMinutes(0);
    back->setMode("bar");
    // With 0 minutes the first tick switches to the _o name. No such file exists, so the earlier
    // pixmap stays.
    back->Timer5_Timer();
    EXPECT_EQ(back->currentName(), "bg2_1_bar_o");
    EXPECT_EQ(shownColour(img), QColor(10, 60, 90));
}

TEST_F(BackgroundTest, TimedChangeAfterTheConfiguredMinutes) {
    sitePicture("bg2_1_bar.gif", QColor(10, 60, 90));
    sitePicture("bg2_1_bar_o.gif", QColor(90, 60, 10));
    back->setChangeMinutes(1);
    back->setMode("bar");
    // One minute is six ticks here: the first five keep the base picture, and the sixth changes it
    // and sets the counter back to 0.
    for (int tick = 1; tick <= 5; ++tick) {
        back->Timer5_Timer();
        EXPECT_EQ(back->currentName(), "bg2_1_bar") << tick;
    }
    back->Timer5_Timer(); // the sixth tick: one minute
    EXPECT_EQ(back->currentName(), "bg2_1_bar_o");
    EXPECT_EQ(shownColour(img), QColor(90, 60, 10));
    EXPECT_EQ(back->counter(), 0);

    // The change picture is reloaded every minute; its name does not grow.
    img->clear();
    for (int tick = 1; tick <= 6; ++tick)
        back->Timer5_Timer();
    EXPECT_EQ(back->currentName(), "bg2_1_bar_o");
    EXPECT_EQ(shownColour(img), QColor(90, 60, 10));

    // A mode switch brings the base picture back without resetting the count.
    for (int tick = 1; tick <= 4; ++tick)
        back->Timer5_Timer();
    back->setMode("bar");
    EXPECT_EQ(back->currentName(), "bg2_1_bar");
    EXPECT_EQ(shownColour(img), QColor(10, 60, 90));
    back->Timer5_Timer();
    EXPECT_EQ(back->currentName(), "bg2_1_bar");
    back->Timer5_Timer();
    EXPECT_EQ(back->currentName(), "bg2_1_bar_o");
}

TEST_F(BackgroundTest, ChangeTimeOfZeroOrLessChangesOnEveryTick) {
    for (long long minutes : {0LL, -3LL}) {
        back->setChangeMinutes(minutes);
        back->setMode("channel");
        back->Timer5_Timer();
        EXPECT_EQ(back->currentName(), "bg2_1_channel_o") << minutes;
    }
}

class LogoTest : public BackgroundTest {
protected:
    void SetUp() override {
        BackgroundTest::SetUp();
        call = new QWidget(window.get());
        logo = new QLabel(window.get());
        logo->setObjectName("pnlLogo");
    }
    // Passes the call panel, a null fourth argument and the logo label, with the background label
    // and panels.
    void init() { screen::ScreenInit(current, img, call, nullptr, logo, panels); }
    QWidget* call = nullptr;
    QLabel* logo = nullptr;
};

TEST_F(LogoTest, LogoUseAndPicture) {
    picture(drives, "c/logo/small.gif", {60, 40}, QColor(200, 30, 30));
    picture(drives, "c/logo/wide.gif", {400, 200}, QColor(30, 200, 30));
    // The logo's place, 1400 by 1400 units, whenever logo use is on.
    const QRect place = screen::pxRect(13725, 9795, 1400, 1400);
    const struct {
        const char* ini;
        bool shown;
        QSize picture; // empty: no picture
    } cases[] = {
        {"[로고설정]\r\n로고사용=0\r\n로고위치=c:\\logo\\small.gif\r\n", false, {}},
        {"", false, {}},
        {"[로고설정]\r\n로고사용=1\r\n로고위치=c:\\logo\\small.gif\r\n", true, {60, 40}},
        // Larger than the panel: scaled down to fit, proportions kept.
        {"[로고설정]\r\n로고사용=1\r\n로고위치=C:\\LOGO\\WIDE.GIF\r\n",
         true,
         {place.width(), place.width() / 2}},
        // Logo use on without a usable file: the panel shows, empty.
        {"[로고설정]\r\n로고사용=1\r\n로고위치=c:\\logo\\none.gif\r\n", true, {}},
        {"[로고설정]\r\n로고사용=1\r\n", true, {}},
    };
    // Showing and clearing the logo before each case makes the result depend on that case's
    // settings alone.
    for (const auto& c : cases) {
        settings(c.ini);
        logo->show();
        logo->clear();
        init();
        EXPECT_EQ(shown(logo), c.shown) << c.ini;
        if (!c.shown)
            continue;
        EXPECT_EQ(logo->geometry(), place) << c.ini;
        // 60 by 40 stays as it is. 400 by 200 is scaled to the place's width at half that height,
        // matching case-insensitively to the file on disk.
        EXPECT_EQ(logo->pixmap().isNull() ? QSize() : logo->pixmap().size(), c.picture) << c.ini;
    }
}

TEST_F(LogoTest, ScreenInitHidesTheCallPanelAndEveryPanelElement) {
    arrange("12", "1");
    call->show();
    img->hide();
    init();
    EXPECT_FALSE(shown(call));
    EXPECT_TRUE(shown(img));
    // Time labels of row 20 are checked too, past the ten rows arranged, so elements the
    // arrangement did not place must also be hidden.
    for (int p = 1; p <= 8; ++p)
        EXPECT_FALSE(shown(caption(p)) || shown(box(p)) || shown(name(p * 100 + 1)) ||
                     shown(time(p * 100 + 20)));
}
