/*
 * Checks how RoomPanels lays out the call screen for each room-digit string and template. It
 * checks where each caption, box and name/time row lands in layout units converted by px, and
 * which panels stay hidden. It also checks the fonts and colours taken from the settings, the
 * progress lines emitted and the doctor captions applied afterwards. Each case calls fresh()
 * before arrange(digits, template[, receipt times]), so an earlier arrangement cannot leave panels
 * shown. Name and time labels are numbered panel * 100 + row.
 */
#include "screen/units.h"
#include "tests/screen/screen_fixture.h"

#include <QFontDatabase>
#include <QSignalSpy>

#include <vector>

using screen::px;
using screen::pxRect;

namespace {

// Converts layout units to a pixel point, so expectations can be written in the units the
// templates use.
QPoint at(int x, int y) {
    return {px(x), px(y)};
}

// Where one panel's elements stand, in layout units, and the size of its caption.
struct Place {
    int panel;
    QPoint caption;
    QRect box;
    QPoint name; // first row
    QPoint time; // first row
    double captionSize;
};

struct TemplateCase {
    const char* digits;
    const char* templ;
    int rows;
    double nameSize; // with no size in the settings
    std::vector<Place> panels;
};

const QColor White(255, 255, 255);
// Colour of reservation captions; every other caption must be White.
const QColor ReserveCaption(220, 245, 104);

} // namespace

// Each case checks the first and last rows, which are 720 units apart, and checks that the row
// after the last is hidden, so the row count of 10 or 4 is exact. Single-room templates 1 and 2
// give names 18 points by default; the other cases give 16.
TEST_F(ScreenTest, EveryTemplatePlacesItsPanelsAtTheirUnits) {
    const TemplateCase cases[] = {
        {"1",
         "1",
         10,
         18,
         {{1, {650, 650}, {700, 1600, 1300, 360}, {960, 2350}, {1010, 2700}, 22}}},
        {"1",
         "2",
         4,
         18,
         {{1, {650, 650}, {700, 1600, 1300, 360}, {960, 2250}, {1010, 2600}, 22},
          {5, {500, 5310}, {700, 6260, 1300, 360}, {960, 6910}, {1010, 7260}, 20}}},
        {"1",
         "3",
         10,
         16,
         {{1, {280, 700}, {330, 1600, 1000, 360}, {560, 2350}, {610, 2700}, 18},
          {5, {13880, 700}, {14040, 1600, 1000, 360}, {14240, 2350}, {14290, 2700}, 14}}},
        {"12",
         "1",
         10,
         16,
         {{1, {220, 700}, {330, 1600, 1000, 360}, {560, 2350}, {610, 2700}, 16},
          {2, {13945, 700}, {14005, 1600, 1000, 360}, {14240, 2350}, {14290, 2700}, 16}}},
        {"12",
         "3",
         10,
         16,
         {{1, {220, 700}, {330, 1600, 1000, 360}, {560, 2350}, {610, 2700}, 16},
          {2, {1845, 700}, {1895, 1600, 1000, 360}, {2110, 2350}, {2160, 2700}, 16}}},
        {"12",
         "5",
         10,
         16,
         {{1, {12400, 700}, {12510, 1600, 1000, 360}, {12740, 2350}, {12790, 2700}, 16},
          {2, {14025, 700}, {14075, 1600, 1000, 360}, {14290, 2350}, {14340, 2700}, 16}}},
        {"12",
         "2",
         4,
         16,
         {{1, {220, 600}, {330, 1500, 1000, 360}, {560, 2250}, {610, 2600}, 16},
          {2, {13945, 600}, {14045, 1500, 1000, 360}, {14240, 2250}, {14290, 2600}, 16},
          {5, {200, 5210}, {330, 6080, 1000, 360}, {560, 6810}, {610, 7160}, 14},
          {6, {13925, 5210}, {14045, 6080, 1000, 360}, {14240, 6810}, {14290, 7160}, 14}}},
        {"12",
         "4",
         4,
         16,
         {{1, {220, 700}, {330, 1600, 1000, 360}, {560, 2300}, {610, 2650}, 16},
          {2, {1845, 700}, {1895, 1600, 1000, 360}, {2110, 2300}, {2160, 2650}, 16},
          {5, {200, 5310}, {330, 6180, 1000, 360}, {560, 6860}, {610, 7210}, 14},
          {6, {1775, 5310}, {1895, 6180, 1000, 360}, {2110, 6860}, {2160, 7210}, 14}}},
        {"12",
         "6",
         4,
         16,
         {{1, {12400, 700}, {12510, 1600, 1000, 360}, {12740, 2300}, {12790, 2650}, 16},
          {2, {14025, 700}, {14075, 1600, 1000, 360}, {14290, 2300}, {14340, 2650}, 16},
          {5, {12380, 5310}, {12510, 6180, 1000, 360}, {12740, 6860}, {12790, 7210}, 14},
          {6, {13955, 5310}, {14075, 6180, 1000, 360}, {14290, 6860}, {14340, 7210}, 14}}},
        {"1234",
         "1",
         4,
         16,
         {{1, {220, 600}, {330, 1500, 1000, 360}, {560, 2250}, {610, 2600}, 16},
          {2, {220, 5160}, {330, 6060, 1000, 360}, {560, 6810}, {610, 7160}, 16},
          {3, {13945, 600}, {14045, 1500, 1000, 360}, {14240, 2250}, {14290, 2600}, 16},
          {4, {13945, 5160}, {14045, 6060, 1000, 360}, {14240, 6810}, {14290, 7160}, 16}}},
    };
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(QString("rooms %1, template %2").arg(c.digits, c.templ).toStdString());
        fresh();
        arrange(c.digits, c.templ);
        QList<int> placed;
        for (const Place& p : c.panels) {
            SCOPED_TRACE(p.panel);
            placed << p.panel;
            // In these cases only panels above 4 are reservation panels, with the reservation
            // caption text and colour.
            const bool reservation = p.panel > 4;
            QLabel* cap = caption(p.panel);
            EXPECT_TRUE(shown(cap));
            EXPECT_EQ(cap->pos(), at(p.caption.x(), p.caption.y()));
            EXPECT_EQ(cap->font().pointSizeF(), p.captionSize);
            EXPECT_TRUE(cap->font().bold());
            EXPECT_EQ(colour(cap), reservation ? ReserveCaption : White);
            // With one room digit the caption is the bare room word. With more digits, the panel
            // number is put in front of it.
            const QString room = QString(c.digits).size() == 1
                                     ? u("진료실")
                                     : QString::number(p.panel) + u("진료실");
            EXPECT_EQ(cap->text(), reservation ? u("예약환자") : room);

            QLabel* b = box(p.panel);
            EXPECT_TRUE(shown(b));
            EXPECT_EQ(b->geometry(), pxRect(p.box.x(), p.box.y(), p.box.width(), p.box.height()));
            EXPECT_EQ(b->font().pointSizeF(), 16);
            EXPECT_EQ(colour(b), QColor(0, 58, 176));
            EXPECT_EQ(b->text(), "");

            // Panel 2 with 10 rows uses labels 201 to 210, and its last row sits 720 * 9 = 6480
            // units below the first.
            const int first = p.panel * 100 + 1;
            const int last = p.panel * 100 + c.rows;
            EXPECT_EQ(name(first)->pos(), at(p.name.x(), p.name.y()));
            EXPECT_EQ(time(first)->pos(), at(p.time.x(), p.time.y()));
            EXPECT_EQ(name(last)->pos(), at(p.name.x(), p.name.y() + 720 * (c.rows - 1)));
            EXPECT_EQ(time(last)->pos(), at(p.time.x(), p.time.y() + 720 * (c.rows - 1)));
            EXPECT_TRUE(shown(name(last)) && shown(time(last)));
            EXPECT_FALSE(shown(name(last + 1)) || shown(time(last + 1)));
            EXPECT_EQ(name(first)->font().pointSizeF(), c.nameSize);
            EXPECT_TRUE(name(first)->font().bold());
            EXPECT_EQ(time(first)->font().pointSizeF(), 10);
            EXPECT_FALSE(time(first)->font().bold());
            EXPECT_EQ(colour(name(first)), QColor(0, 0, 0));
        }
        // A panel up to 8 that the case does not place must show none of its caption, box or first
        // name label.
        for (int p = 1; p <= 8; ++p) {
            if (!placed.contains(p)) {
                EXPECT_FALSE(shown(caption(p)) || shown(box(p)) || shown(name(p * 100 + 1)))
                    << "panel " << p << " should stay hidden";
            }
        }
    }
}

TEST_F(ScreenTest, RoomDigitsChooseThePanels) {
    struct Case {
        const char* digits;
        const char* templ;
        QList<int> panels; // shown
        int probe;         // a panel whose caption is checked
        QPoint probeAt;
    } cases[] = {
        // The all-rooms digit uses panel 1.
        {"0", "1", {1}, 1, {650, 650}},
        // Room 3 alone with reservations below: its list in panel 3, its reservations in 7.
        {"3", "2", {3, 7}, 7, {500, 5310}},
        // Three rooms: 1 upper left, 2 lower left, 4 upper right; panel 3 stays hidden.
        {"124", "1", {1, 2, 4}, 4, {13945, 600}},
        {"124", "5", {1, 2, 4}, 2, {220, 5160}},
        // Rooms 5 and 6 use panels 5 and 6; their reservation panels would be 9 and 10, which
        // the screen does not have.
        {"56", "2", {5, 6}, 6, {13945, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("rooms %1, template %2").arg(c.digits, c.templ).toStdString());
        fresh();
        arrange(c.digits, c.templ);
        for (int p = 1; p <= 8; ++p)
            EXPECT_EQ(shown(caption(p)), c.panels.contains(p)) << "panel " << p;
        EXPECT_EQ(caption(c.probe)->pos(), at(c.probeAt.x(), c.probeAt.y()));
    }
    // Reservation panel 7 places its rows like panel 5 in the one-room template 2 case. Its fourth
    // row, 704, sits three 720-unit steps below that panel's first row at 6910.
    fresh();
    arrange("3", "2");
    EXPECT_EQ(name(704)->pos(), at(960, 6910 + 720 * 3));
}

// An unknown template number, an empty or non-integer template, or five rooms leave every panel
// hidden rather than falling back to another layout.
TEST_F(ScreenTest, TemplatesThatDoNotFitTheRoomCountShowNoLists) {
    const struct {
        const char* digits;
        const char* templ;
    } cases[] = {{"1", "4"}, {"1", "0"}, {"12", "7"}, {"12", ""}, {"12345", "1"}, {"1", "1.5"}};
    for (const auto& c : cases) {
        fresh();
        arrange(c.digits, c.templ);
        for (int p = 1; p <= 8; ++p)
            EXPECT_FALSE(shown(caption(p)) || shown(box(p)) || shown(name(p * 100 + 1)))
                << c.digits << " / " << c.templ << " panel " << p;
    }
}

TEST_F(ScreenTest, ReceiptTimesOffShowNoTimeLabel) {
    // A third argument of "0" turns receipt times off. Names still show in both rooms and both
    // reservation panels, up to row 4, while every time label stays hidden.
    arrange("12", "2", "0");
    for (int i : {101, 104, 201, 501, 604}) {
        EXPECT_TRUE(shown(name(i))) << i;
        EXPECT_FALSE(shown(time(i))) << i;
    }
}

TEST_F(ScreenTest, NameSizeAndFontFromTheSettings) {
    // Takes the first family Qt reports, so the manual-font case names a font that exists on the
    // test machine.
    const QString installed = QFontDatabase::families().value(0);
    ASSERT_FALSE(installed.isEmpty());
    struct Case {
        QByteArray ini;
        QString family;
        double size;
    } cases[] = {
        {"[환자리스트설정]\r\n글자크기=20\r\n", u("굴림체"), 20},
        // Manual font off: "굴림체" whatever the font key holds.
        {"[폰트설정]\r\n수동설정=0\r\n폰트=" + installed.toUtf8() + "\r\n", u("굴림체"), 18},
        {"[폰트설정]\r\n수동설정=1\r\n폰트=" + installed.toUtf8() + "\r\n", installed, 18},
        // A font that is not here gives way to "굴림체".
        {"[폰트설정]\r\n수동설정=1\r\n폰트=No Such Font Anywhere\r\n", u("굴림체"), 18},
        {"[폰트설정]\r\n수동설정=1\r\n폰트=\r\n", u("굴림체"), 18},
        // A size no font can have keeps the template's size.
        {"[환자리스트설정]\r\n글자크기=0\r\n", u("굴림체"), 18},
        {"[환자리스트설정]\r\n글자크기=abc\r\n", u("굴림체"), 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini.toStdString());
        fresh();
        // The default family is the fallback in every case. 18 points is the one-room template 1's
        // own name size, kept when the settings give no usable size.
        settings(c.ini.constData());
        arrange("1", "1");
        // The chosen family applies to the caption, box, name and time alike. The size from the
        // settings touches only names, and times stay at 10 points.
        for (QLabel* l : {caption(1), box(1), name(101), time(101)})
            EXPECT_EQ(l->font().family(), c.family) << l->objectName().toStdString();
        EXPECT_EQ(name(101)->font().pointSizeF(), c.size);
        EXPECT_EQ(time(101)->font().pointSizeF(), 10);
    }
}

TEST_F(ScreenTest, ArrangementWritesItsProgressLines) {
    // The first progress line reports the room count, and the rest are counted per element kind.
    QSignalSpy spy(panels, &screen::RoomPanels::progress);
    arrange("12", "1", "0");
    ASSERT_FALSE(spy.isEmpty());
    EXPECT_EQ(spy.first().first().toString(), "cnt : 2");
    QStringList lines;
    for (const auto& args : spy)
        lines << args.first().toString();
    // Per room: caption, box, then ten name labels.
    EXPECT_EQ(lines.count("Arrange_JinLabel processing.."), 2);
    EXPECT_EQ(lines.count("Arrange_JinPanel processing.."), 2);
    EXPECT_EQ(lines.count("Arrange_ListLabel processing.."), 20);
}

TEST_F(ScreenTest, DoctorCaptionsMoveAndShrinkTheirElements) {
    arrange("12", "1");
    config::RoomCaptions rc;
    // RoomCaption{2, text, 200, -2} moves panel 2's caption 200 units left and takes its font from
    // 16 to 14 points. The DoctorBox moves box 2 150 units left, widens it from 1000 to 1280
    // units, sets 13 points and shows the text. Panel 1 keeps its room caption.
    rc.captions << config::RoomCaption{2, u("Dr.김의사"), 200, -2};
    rc.doctorBoxes << config::DoctorBox{2, u("Dr.김의사")};
    panels->applyCaptions(rc);
    EXPECT_EQ(caption(2)->text(), u("Dr.김의사"));
    EXPECT_EQ(caption(2)->pos(), at(13945 - 200, 700));
    EXPECT_EQ(caption(2)->font().pointSizeF(), 14);
    EXPECT_EQ(box(2)->geometry(), pxRect(14005 - 150, 1600, 1280, 360));
    EXPECT_EQ(box(2)->font().pointSizeF(), 13);
    EXPECT_EQ(box(2)->text(), u("Dr.김의사"));
    // The caption label fits its new text.
    EXPECT_GE(caption(2)->width(), caption(2)->fontMetrics().horizontalAdvance(u("Dr.김의사")));
    EXPECT_EQ(caption(1)->text(), u("1진료실"));
}
